/*
 * Tests the capture tool's command-line parsing by handing argument lists to parse_capture_options
 * through a helper that supplies the program name, then checking the returned outcome, the filled
 * CaptureOptions and the error text. The tests cover defaults, the two spellings of a valued
 * option ("--opt value" and "--opt=value"), the modes chosen by --frame and --png-sequence, the
 * precedence of help and version, a table of refused command lines, and parse_time_ms on its own.
 * Refusals are matched by a fragment of the message, so the wording around each fragment can
 * change without breaking a test.
 */
#include "tools/capture/capture_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixed first entry fills argv[0], so the real options start at index 1 as on a command line.
// The pointers taken from args stay valid because args lives until parse returns.
ParseOutcome parse(std::vector<std::string> args, CaptureOptions& options, std::string& error) {
  std::vector<const char*> argv{"morvane-capture"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parse_capture_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(CaptureOptions, DefaultsAreTheWholeShowAsAnMp4At60Fps) {
  CaptureOptions options;
  std::string error;
  ASSERT_EQ(parse({}, options, error), ParseOutcome::run) << error;
  EXPECT_EQ(options.mode, CaptureMode::video);
  EXPECT_EQ(options.width, 1024);
  EXPECT_EQ(options.height, 768);
  EXPECT_EQ(options.fps, 60u);
  EXPECT_EQ(options.from_ms, 0u);
  EXPECT_EQ(options.to_ms, 175000u);  // past 170.28 s, where the credits stop
  EXPECT_EQ(options.output, "morvane.mp4");
  EXPECT_FALSE(options.quiet);
}

TEST(CaptureOptions, ReadsEveryOptionInBothSpellings) {
  CaptureOptions options;
  std::string error;
  ASSERT_EQ(parse({"--from", "1:30.5", "--to=100", "--size", "1280x720", "--fps=30", "--output",
                   "show.mkv", "--quiet"},
                  options, error),
            ParseOutcome::run)
      << error;
  EXPECT_EQ(options.mode, CaptureMode::video);
  // "1:30.5" is 1 minute plus 30.5 seconds, which is 60,000 + 30,500 = 90,500 ms.
  EXPECT_EQ(options.from_ms, 90500u);
  EXPECT_EQ(options.to_ms, 100000u);
  EXPECT_EQ(options.width, 1280);
  EXPECT_EQ(options.height, 720);
  EXPECT_EQ(options.fps, 30u);
  EXPECT_EQ(options.output, "show.mkv");
  EXPECT_TRUE(options.quiet);
}

TEST(CaptureOptions, FrameAndPngSequenceChooseTheirModes) {
  CaptureOptions options;
  std::string error;
  ASSERT_EQ(parse({"--frame", "14.25", "--size", "641x479"}, options, error), ParseOutcome::run)
      << error;
  EXPECT_EQ(options.mode, CaptureMode::single_frame);
  // "14.25" seconds becomes 14,250 ms, so fractions are kept to the millisecond.
  EXPECT_EQ(options.frame_ms, 14250u);
  EXPECT_EQ(options.output, "morvane-frame.png");
  EXPECT_EQ(options.width, 641);  // a PNG takes odd sizes

  // The same options object from the --frame parse is passed in again, so this parse starts from
  // the state that parse left behind.
  ASSERT_EQ(parse({"--png-sequence", "out", "--to", "2", "--size", "33x17"}, options, error),
            ParseOutcome::run)
      << error;
  EXPECT_EQ(options.mode, CaptureMode::png_sequence);
  EXPECT_EQ(options.png_dir, "out");
  EXPECT_EQ(options.to_ms, 2000u);
}

TEST(CaptureOptions, VideoNamesAreTakenAsTheyAre) {
  // These names hold picture extensions inside a folder or before the last dot, no extension at
  // all, or a '%', yet each is kept as the video's name. In the refused table below,
  // "shot_%03d.png" fails because its final extension names a picture.
  for (const char* name :
       {"png.mp4", "frames.png/clip.mkv", "clip", "take_%03d.mkv", "100%.mov", "shot.png.mp4"}) {
    CaptureOptions options;
    std::string error;
    ASSERT_EQ(parse({"--output", name}, options, error), ParseOutcome::run)
        << name << ": " << error;
    EXPECT_EQ(options.output, name);
  }
}

TEST(CaptureOptions, TheShortestRangesThatHoldAFrameAreTaken) {
  CaptureOptions options;
  std::string error;
  // 0.5 s at 2 fps holds frame 1 at 500 ms exactly.
  EXPECT_EQ(parse({"--from", "0.5", "--to", "0.501", "--fps", "2"}, options, error),
            ParseOutcome::run)
      << error;
  // At 1 fps the frames fall at 0, 1000, 2000 ms and so on, and 1000 ms lies between 1 ms and 1001
  // ms, so exactly one frame is inside the range.
  EXPECT_EQ(parse({"--from", "0.001", "--to", "1.001", "--fps", "1"}, options, error),
            ParseOutcome::run)
      << error;
  // The longest PNG sequence whose music still fits a WAV file, and a video of a whole day.
  EXPECT_EQ(parse({"--to", "405:00", "--png-sequence", "d", "--replace"}, options, error),
            ParseOutcome::run)
      << error;
  EXPECT_TRUE(options.replace);
  // 1440:00 is 1440 × 60 = 86,400 s, the largest time the time table accepts; 86401 is refused as
  // a bad time.
  EXPECT_EQ(parse({"--to", "1440:00"}, options, error), ParseOutcome::run) << error;
}

TEST(CaptureOptions, HelpWinsWherever) {
  CaptureOptions options;
  std::string error;
  EXPECT_EQ(parse({"--help"}, options, error), ParseOutcome::help);
  // -h comes after a valid option and still wins, so help does not depend on its position.
  EXPECT_EQ(parse({"--fps", "30", "-h"}, options, error), ParseOutcome::help);
}

TEST(CaptureOptions, VersionWinsWhereverButTakesNoValue) {
  CaptureOptions options;
  std::string error;
  EXPECT_EQ(parse({"--version"}, options, error), ParseOutcome::version);
  EXPECT_EQ(parse({"--size", "640x480", "--version"}, options, error), ParseOutcome::version);
  // Unlike help, a value glued onto --version turns the outcome into an error.
  EXPECT_EQ(parse({"--version=2"}, options, error), ParseOutcome::error);
  EXPECT_NE(error.find("'--version' takes no value"), std::string::npos) << error;
}

// message_part is searched for as a substring of the error text, not compared whole.
struct BadCase {
  std::vector<std::string> args;
  std::string message_part;
};

TEST(CaptureOptions, RefusesBadCommandLinesWithAReason) {
  // "--from 200" alone fails against the default --to of 175,000 ms. With 0.5 to 0.999 at 1 fps,
  // the frames at 0 and 1000 ms both fall outside. "406:00" is 24,360 s, one minute past the WAV
  // limit.
  const std::vector<BadCase> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"movie.mp4"}, "unexpected argument 'movie.mp4'"},
      {{"--fps"}, "needs a value"},
      {{"--fps", "0"}, "bad frame rate"},
      {{"--fps", "241"}, "bad frame rate"},
      {{"--fps", "29.97"}, "bad frame rate"},
      {{"--fps", "-5"}, "bad frame rate"},
      {{"--size", "1024"}, "bad size"},
      {{"--size", "0x768"}, "bad size"},
      {{"--size", "1024x"}, "bad size"},
      {{"--size", "9000x100"}, "bad size"},
      {{"--size", "-1x5"}, "bad size"},
      {{"--size", "101x100"}, "even width and height"},
      {{"--from", "abc"}, "bad time 'abc'"},
      {{"--from", "-1"}, "bad time"},
      {{"--to", "1:75"}, "bad time"},
      {{"--to", "86401"}, "bad time"},
      {{"--from", "10", "--to", "10"}, "--from must come before --to"},
      {{"--from", "20", "--to", "10"}, "--from must come before --to"},
      {{"--from", "200"}, "--from must come before --to"},
      {{"--frame", "10", "--png-sequence", "d"}, "cannot be combined"},
      {{"--frame", "10", "--from", "5"}, "--frame takes one time"},
      {{"--png-sequence", "d", "--output", "x.mp4"}, "leave out --output"},
      {{"--png-sequence", ""}, "needs a directory"},
      {{"--output="}, "needs a file name"},
      {{"--quiet=yes"}, "takes no value"},
      {{"--replace=yes", "--png-sequence", "d"}, "takes no value"},
      {{"--replace"}, "--replace belongs to --png-sequence"},
      {{"--replace", "--frame", "3"}, "--replace belongs to --png-sequence"},
      // Ranges that hold no frame at their rate.
      {{"--from", "0.001", "--to", "0.002", "--fps", "1"}, "no frame falls between"},
      {{"--from", "0.5", "--to", "0.999", "--fps", "1"}, "no frame falls between"},
      {{"--from", "1.001", "--to", "1.004", "--fps", "240", "--png-sequence", "d"},
       "no frame falls between"},
      // Names for which ffmpeg writes a series of files, not one video.
      {{"--output", "shot_%03d.png"}, "names a picture or a playlist"},
      {{"--output", "out/STILL.JPG"}, "names a picture or a playlist"},
      {{"--output", ".png"}, "names a picture or a playlist"},
      {{"--output", "live.m3u8"}, "names a picture or a playlist"},
      // A WAV file holds about 6 hours 45 minutes of the track.
      {{"--to", "406:00", "--png-sequence", "d"}, "at most 405 minutes"},
      {{"--from", "1:00", "--to", "1440:00", "--png-sequence", "d"}, "at most 405 minutes"},
  };
  for (const BadCase& c : cases) {
    CaptureOptions options;
    std::string error;
    std::string joined;
    // The arguments are joined only to name the failing row in the test output.
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_EQ(parse(c.args, options, error), ParseOutcome::error) << joined;
    EXPECT_NE(error.find(c.message_part), std::string::npos)
        << joined << "-> \"" << error << "\", wanted \"" << c.message_part << "\"";
  }
}

struct TimeCase {
  const char* text;
  bool ok;
  uint32_t ms;
};

// Each row gives the text, whether it should parse, and the milliseconds expected; ms is ignored
// when ok is false. For example, "2:05.125" is 125 s + 125 ms = 125,125 ms.
TEST(CaptureOptions, ReadsTimesAsSecondsOrMinutesAndSeconds) {
  const TimeCase cases[] = {
      {"0", true, 0},
      {"90", true, 90000},
      {"90.5", true, 90500},
      {"90.25", true, 90250},
      {"0.001", true, 1},
      {"1:30", true, 90000},
      {"2:05.125", true, 125125},
      {"86400", true, 86400000},
      {"1440:00", true, 86400000},
      {"", false, 0},
      {".5", false, 0},
      {"5.", false, 0},
      {"1.2345", false, 0},
      {"1:5", false, 0},
      {"1:60", false, 0},
      {"1:30:00", false, 0},
      {"1e3", false, 0},
      {"86400.001", false, 0},
      {" 5", false, 0},
      {"5s", false, 0},
  };
  for (const TimeCase& c : cases) {
    // ms starts at a value that no row expects, so a parse that reports success without writing
    // its result shows up as a mismatch.
    uint32_t ms = 12345;
    EXPECT_EQ(parse_time_ms(c.text, ms), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      // The value left behind after a refused parse is not checked.
      EXPECT_EQ(ms, c.ms) << '"' << c.text << '"';
    }
  }
}

}  // namespace
