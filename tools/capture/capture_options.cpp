/*
 * Turns the capture program's command line into a CaptureOptions, checking each value as it is
 * read and then how the options combine. parse_capture_options walks argv once. It takes a value
 * either from "--name=value" or from the next argument, and records in a RawOptions which options
 * appeared. After the loop it refuses clashing options, picks the mode and fills in default file
 * names. It then checks that the range holds a frame, that a PNG sequence's track fits one WAV,
 * and that a video has a single-file name and an even size. parse_size and parse_time_ms both
 * build on parse_uint, so only plain decimal digits ever pass.
 */
#include "tools/capture/capture_options.h"

#include "tools/capture/frame_clock.h"
#include "tools/capture/music_pcm.h"
#include "tools/capture/wav_file.h"

#include <cctype>
#include <cstdlib>

namespace {

// Accepts 1 to 12 decimal digits with no sign, space or separator, so "0090" gives 90 and "+5" or
// "" fail. Twelve digits stay below 10^12, far from overflowing uint64, so checking the limit once
// after the loop is enough.
bool parse_uint(const std::string& text, uint64_t limit, uint64_t& value) {
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit;
}

// "640x480": two positive integers up to the largest side we render.
bool parse_size(const std::string& text, int& width, int& height) {
  // The first 'x' or 'X' splits the text. "640x480" gives "640" and "480", while "640x480x2"
  // leaves "480x2", which parse_uint refuses.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  uint64_t w = 0;
  uint64_t h = 0;
  if (!parse_uint(text.substr(0, x), max_capture_side, w) ||
      !parse_uint(text.substr(x + 1), max_capture_side, h) || w == 0 || h == 0) {
    return false;
  }
  // Both values are at most max_capture_side, so they fit an int.
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The extensions for which ffmpeg writes not one file but a series: a
// numbered picture per frame (its image2 muxer, where a '%' in the name is a
// pattern, and each "picture" would hold an H.264 frame) or a playlist with
// its segments. A capture writes one file of the name it is given.
bool names_a_series(const std::string& output) {
  static const char* const series[] = {
      "png", "jpg",   "jpeg", "bmp", "tif",  "tiff", "ppm",  "pgm",    "pbm",  "pam",    "tga",
      "dpx", "exr",   "jls",  "jxl", "ljpg", "pcx",  "pfm",  "pgmyuv", "phm",  "sgi",    "jp2",
      "j2c", "j2k",   "xwd",  "sun", "ras",  "rs",   "im1",  "im8",    "im24", "sunras", "vbn",
      "xbm", "xface", "pix",  "y",   "avif", "qoi",  "m3u8", "mpd"};
  // The text after the last dot counts as an extension only when that dot comes after the last
  // slash. "out.d/clip" has none, and "shots/f%03d.PNG" has "PNG".
  const size_t slash = output.rfind('/');
  const size_t dot = output.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = output.substr(dot + 1);
  // Lowercased so "OUT.PNG" matches "png" in the table.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : series) {
    if (extension == known) return true;
  }
  return false;
}

// Whether each option appeared at all. The values in CaptureOptions cannot tell this, since
// "--from 0" leaves from_ms equal to its default.
struct RawOptions {
  bool from = false, to = false, frame = false, png = false, output = false, replace = false;
};

}  // namespace

// Worked through for "1:30.5": minutes 1, seconds_part "30.5", seconds 30, fraction "5" padded to
// "500", total (60 + 30) * 1000 + 500 = 90500. "90.25" gives 90250.
bool parse_time_ms(const std::string& text, uint32_t& ms) {
  std::string seconds_part = text;
  uint64_t minutes = 0;
  if (const size_t colon = text.find(':'); colon != std::string::npos) {
    // At most 24 * 60 = 1440 minutes; the day limit on the total is checked further down.
    if (!parse_uint(text.substr(0, colon), 24 * 60, minutes)) return false;
    seconds_part = text.substr(colon + 1);
    // "1:5" is ambiguous enough to refuse: seconds after a colon take two digits.
    if (seconds_part.size() < 2 || !std::isdigit(static_cast<unsigned char>(seconds_part[0])) ||
        !std::isdigit(static_cast<unsigned char>(seconds_part[1])) ||
        (seconds_part.size() > 2 && seconds_part[2] != '.')) {
      return false;
    }
  }
  const size_t dot = seconds_part.find('.');
  uint64_t seconds = 0;
  // With no dot, substr(0, npos) takes the whole part. Seconds are capped at max_capture_ms / 1000
  // = 86400.
  if (!parse_uint(seconds_part.substr(0, dot), max_capture_ms / 1000, seconds)) return false;
  // After a colon the seconds must stay below a minute, so "1:75" is refused while a plain "75" is
  // allowed.
  if (text.find(':') != std::string::npos && seconds >= 60) return false;
  uint64_t fraction_ms = 0;
  if (dot != std::string::npos) {
    const std::string digits = seconds_part.substr(dot + 1);
    if (digits.empty() || digits.size() > 3) return false;  // whole milliseconds only
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    // Padding on the right makes "5" mean 500 ms and "05" mean 50 ms. Every digit was checked
    // above, so strtoul reads all three.
    fraction_ms = std::strtoul((digits + std::string(3 - digits.size(), '0')).c_str(), nullptr, 10);
  }
  // The parts are bounded (1440 minutes, 86400 seconds, 999 ms), so the sum cannot overflow.
  // "1440:00" is exactly a day and passes, while "1440:00.001" fails the next check.
  const uint64_t total = (minutes * 60 + seconds) * 1000 + fraction_ms;
  if (total > max_capture_ms) return false;
  ms = static_cast<uint32_t>(total);
  return true;
}

ParseOutcome parse_capture_options(int argc, const char* const* argv, CaptureOptions& options,
                                   std::string& error) {
  // Options are reset first, so nothing from an earlier call or from the caller's object survives
  // into the result.
  options = CaptureOptions{};
  RawOptions seen;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_inline_value = false;
    // Only long options split on '='. "-h=x" stays whole and is reported as an unknown option.
    if (arg.rfind("--", 0) == 0) {
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        has_inline_value = true;
      }
    }
    // Help and version return at once, so "--help --bogus" shows help. "--bogus --help" fails on
    // the first argument instead, because arguments are read in order.
    if (arg == "--help" || arg == "-h") {
      if (has_inline_value) {
        error = "option '--help' takes no value";
        return ParseOutcome::error;
      }
      return ParseOutcome::help;
    }
    if (arg == "--version") {
      if (has_inline_value) {
        error = "option '--version' takes no value";
        return ParseOutcome::error;
      }
      return ParseOutcome::version;
    }
    if (arg == "--quiet") {
      if (has_inline_value) {
        error = "option '--quiet' takes no value";
        return ParseOutcome::error;
      }
      options.quiet = true;
      continue;
    }
    if (arg == "--replace") {
      if (has_inline_value) {
        error = "option '--replace' takes no value";
        return ParseOutcome::error;
      }
      options.replace = true;
      seen.replace = true;
      continue;
    }
    const bool takes_value = arg == "--from" || arg == "--to" || arg == "--frame" ||
                             arg == "--size" || arg == "--fps" || arg == "--png-sequence" ||
                             arg == "--output";
    // An argument starting with '-' is reported as an unknown option; anything else is a stray
    // positional argument.
    if (!takes_value) {
      error = arg.rfind("-", 0) == 0 ? "unknown option '" + arg + "'"
                                     : "unexpected argument '" + arg + "'";
      return ParseOutcome::error;
    }
    if (!has_inline_value) {
      if (i + 1 >= argc) {
        error = "option '" + arg + "' needs a value";
        return ParseOutcome::error;
      }
      // The next argument is taken whatever it looks like, so "--output --quiet" names a file
      // "--quiet".
      value = argv[++i];
    }
    // A repeated option overwrites the earlier value, so the last one wins.
    if (arg == "--from" || arg == "--to" || arg == "--frame") {
      uint32_t ms = 0;
      if (!parse_time_ms(value, ms)) {
        error = "bad time '" + value + "' for " + arg +
                " (seconds such as 90 or 90.5, or minutes:seconds such as 1:30)";
        return ParseOutcome::error;
      }
      if (arg == "--from") {
        options.from_ms = ms;
        seen.from = true;
      } else if (arg == "--to") {
        options.to_ms = ms;
        seen.to = true;
      } else {
        options.frame_ms = ms;
        seen.frame = true;
      }
    } else if (arg == "--size") {
      if (!parse_size(value, options.width, options.height)) {
        error = "bad size '" + value + "' (WIDTHxHEIGHT, each from 1 to " +
                std::to_string(max_capture_side) + ", such as 1280x720)";
        return ParseOutcome::error;
      }
    } else if (arg == "--fps") {
      uint64_t fps = 0;
      if (!parse_uint(value, max_capture_fps, fps) || fps == 0) {
        error = "bad frame rate '" + value + "' (a whole number from 1 to " +
                std::to_string(max_capture_fps) + ")";
        return ParseOutcome::error;
      }
      options.fps = static_cast<uint32_t>(fps);
    } else if (arg == "--png-sequence") {
      // Reached with "--png-sequence=" or an empty next argument.
      if (value.empty()) {
        error = "option '--png-sequence' needs a directory";
        return ParseOutcome::error;
      }
      options.png_dir = value;
      seen.png = true;
    } else {  // --output
      if (value.empty()) {
        error = "option '--output' needs a file name";
        return ParseOutcome::error;
      }
      options.output = value;
      seen.output = true;
    }
  }

  // The clash checks come before any mode is chosen, so each message names the options as given,
  // whichever mode they would lead to.
  if (seen.frame && seen.png) {
    error = "--frame writes one PNG; it cannot be combined with --png-sequence";
    return ParseOutcome::error;
  }
  if (seen.frame && (seen.from || seen.to)) {
    error = "--frame takes one time; --from and --to belong to a capture of a part";
    return ParseOutcome::error;
  }
  if (seen.png && seen.output) {
    error = "--png-sequence writes into its directory; leave out --output";
    return ParseOutcome::error;
  }
  // --replace is accepted only with --png-sequence; the message says why the other modes do not
  // need it.
  if (seen.replace && !seen.png) {
    error =
        "--replace belongs to --png-sequence (a video or PNG file named by --output is replaced)";
    return ParseOutcome::error;
  }
  // A single frame returns before the range checks, so the default from/to values are never tested
  // here.
  if (seen.frame) {
    options.mode = CaptureMode::single_frame;
    if (options.output.empty()) options.output = "morvane-frame.png";
    return ParseOutcome::run;
  }
  // Equal times are refused too: the range [from, to) would be empty.
  if (options.from_ms >= options.to_ms) {
    error = "--from must come before --to";
    return ParseOutcome::error;
  }
  // Both ends become frame numbers at the chosen rate. A short range at a low rate can map both
  // ends to the same frame, leaving nothing to draw.
  const uint64_t first = first_frame_at_or_after(options.from_ms, options.fps);
  const uint64_t end = first_frame_at_or_after(options.to_ms, options.fps);
  if (first >= end) {
    error = "no frame falls between --from and --to at " + std::to_string(options.fps) +
            " frames per second; make the range longer or the frame rate higher";
    return ParseOutcome::error;
  }
  if (seen.png) {
    options.mode = CaptureMode::png_sequence;
    // Told now, before hours of drawing: the track goes into one WAV file.
    const uint64_t track_frames =
        audio_frame_at_video_frame(end, options.fps, capture_sample_rate) -
        audio_frame_at_video_frame(first, options.fps, capture_sample_rate);
    // The track length is computed from the same frame numbers the capture uses. A sequence too
    // long for one two-channel WAV is therefore refused before any rendering starts.
    if (track_frames > max_wav_frames(2)) {
      // The limit is reported in whole minutes, rounded down.
      error = "a PNG sequence's music.wav holds at most " +
              std::to_string(max_wav_frames(2) / capture_sample_rate / 60) +
              " minutes; capture it in parts";
      return ParseOutcome::error;
    }
  } else {
    options.mode = CaptureMode::video;
    // The default name is filled in before the series check, so the check covers it as well.
    if (options.output.empty()) options.output = "morvane.mp4";
    if (names_a_series(options.output)) {
      error = "'" + options.output +
              "' names a picture or a playlist, not a video file (such as .mp4, .mkv or .mov); "
              "--frame T writes one PNG, --png-sequence DIR a PNG of every frame";
      return ParseOutcome::error;
    }
    // H.264 in 4:2:0 stores colour for 2 x 2 blocks of pixels.
    if (options.width % 2 != 0 || options.height % 2 != 0) {
      // PNG output has no such rule; only the video path checks for even sides.
      error = "the video needs an even width and height (got " + std::to_string(options.width) +
              "x" + std::to_string(options.height) + "); --png-sequence takes any size";
      return ParseOutcome::error;
    }
  }
  return ParseOutcome::run;
}

// A single string literal, so the pointer stays valid for the whole run and the caller must not
// free it.
const char* capture_usage() {
  return "Usage: morvane-capture [OPTION]...\n"
         "Renders the Morvane show offscreen at a fixed frame rate and writes it as a\n"
         "video with its music (H.264 and AAC in MP4 by default, through ffmpeg), as a\n"
         "PNG sequence with a WAV file, or as one PNG.\n"
         "\n"
         "  --output FILE        the video file (default morvane.mp4; the extension picks\n"
         "                       the container, e.g. .mkv or .mov, none Matroska), or\n"
         "                       with --frame the PNG file (default morvane-frame.png)\n"
         "  --from T             start the capture at show time T (default 0)\n"
         "  --to T               end it before show time T (default 175, the credits at rest)\n"
         "  --frame T            write one PNG of the show at time T and nothing else\n"
         "  --size WxH           picture size in pixels (default 1024x768); the view\n"
         "                       follows the aspect ratio as in a window of that size\n"
         "  --fps N              frames per second, 1 to 240 (default 60)\n"
         "  --png-sequence DIR   write DIR/frame_000000.png, ... and DIR/music.wav; a\n"
         "                       DIR that holds frames or music.wav already is refused\n"
         "  --replace            with --png-sequence: first remove DIR's old frames and\n"
         "                       music.wav\n"
         "  --quiet              no progress bar\n"
         "  --help               show this help and exit\n"
         "  --version            show the version and exit\n"
         "\n"
         "Times are seconds (90, 90.5) or minutes:seconds (1:30, 1:30.5).\n"
         "Frame n is the show at n * 1000 / fps milliseconds. Motion that some scenes\n"
         "count in steps advances 60 steps per second of the show, whatever the frame\n"
         "rate, so every rate shows the same show: a frame at 30 or 120 fps is the 60\n"
         "fps frame of the same time. A capture from --from or of --frame carries the\n"
         "show up to its start without drawing the frames before it, and gives the same\n"
         "frames as that stretch of a whole capture, on every run.\n"
         "\n"
         "Files are written under a temporary name and renamed when complete: a capture\n"
         "that fails or is stopped leaves an existing file of the same name as it was.\n"
         "A link stays a link and the file it names is written; a FIFO or a device\n"
         "(/dev/null) is written in place.\n"
         "\n"
         "Exit status: 0 on success, 1 when the capture fails, 2 for a bad command line,\n"
         "128 + the signal's number when stopped by SIGINT (Ctrl-C), SIGTERM or SIGHUP.\n";
}
