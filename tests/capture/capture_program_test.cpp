// The capture program as its users run it: exit codes and messages, and the
// files it writes, read back with ffprobe, ffmpeg and libpng and compared with
// frames drawn here by the offscreen host at the same times.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/asset_lookup.h"
#include "platform/offscreen/offscreen_host.h"
#include "tests/capture/capture_program_support.h"
#include "tools/capture/frame_clock.h"
#include "tools/capture/frame_rgb.h"
#include "tools/capture/music_pcm.h"

namespace {

namespace fs = std::filesystem;

double mean_abs_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / static_cast<double>(a.size());
}

TEST(CaptureProgram, HelpGoesToStdoutWithExitZero) {
  const std::string dir = scratch_dir("help");
  const CommandResult r = capture({"--help"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: morvane-capture"), std::string::npos);
  EXPECT_NE(r.out.find("--png-sequence DIR"), std::string::npos);
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(CaptureProgram, VersionIsTheProjectsOneVersionNumber) {
  const std::string dir = scratch_dir("version");
  // Anything before it on the line is ignored, as with --help; nothing is drawn or written.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"},
        std::vector<std::string>{"--fps", "30", "--version"}}) {
    const CommandResult r = capture(args, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("morvane-capture (Morvane) ") + PROJECT_VERSION + "\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir + "/morvane.mp4"));
}

TEST(CaptureProgram, BadCommandLinesExitTwoAndSayWhy) {
  const std::string dir = scratch_dir("bad_options");
  const std::vector<std::vector<std::string>> cases = {
      {"--fps", "0"}, {"--size", "12"}, {"--nonsense"}, {"--from", "9", "--to", "3"}};
  for (const auto& args : cases) {
    const CommandResult r = capture(args, dir);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err.rfind("morvane-capture: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir + "/morvane.mp4"));
}

TEST(CaptureProgram, MissingFfmpegIsReportedBeforeAnyWork) {
  const std::string dir = scratch_dir("no_ffmpeg");
  const std::string empty_path = dir + "/bin";
  fs::create_directories(empty_path);
  const std::string video = dir + "/show.mp4";
  const CommandResult r =
      capture({"--to", "1", "--size", "64x48", "--output", video}, dir, empty_path);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ffmpeg was not found"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(video));

  // PNG sequences need no ffmpeg.
  const CommandResult png = capture({"--to", "0.2", "--fps", "10", "--size", "16x12", "--quiet",
                                     "--png-sequence", dir + "/frames"},
                                    dir, empty_path);
  EXPECT_EQ(png.status, 0) << png.err;
  EXPECT_TRUE(fs::exists(dir + "/frames/frame_000001.png"));
  EXPECT_FALSE(fs::exists(dir + "/frames/frame_000002.png"));
  EXPECT_TRUE(fs::exists(dir + "/frames/music.wav"));
}

TEST(CaptureProgram, UnwritableOutputsFailWithTheirPath) {
  const std::string dir = scratch_dir("unwritable");
  const std::string a_file = dir + "/plain-file";
  std::ofstream(a_file) << "x";
  struct Case {
    std::vector<std::string> args;
    std::string path_in_message;
  };
  const std::vector<Case> cases = {
      {{"--output", dir + "/no/such/dir/show.mp4"}, dir + "/no/such/dir/show.mp4"},
      {{"--output", a_file + "/show.mp4"}, a_file + "/show.mp4"},
      {{"--output", dir}, dir},  // a directory
      {{"--frame", "1", "--output", dir + "/missing/f.png"}, dir + "/missing/f.png"},
      {{"--png-sequence", a_file}, a_file},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--to", "1", "--size", "64x48", "--quiet"});
    if (c.args[0] == "--frame") args = {c.args[0], c.args[1], c.args[2], c.args[3], "--quiet"};
    const CommandResult r = capture(args, dir);
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_NE(r.err.find(c.path_in_message), std::string::npos) << r.err;
  }
}

TEST(CaptureProgram, AnFfmpegFailureFailsTheCaptureAndLeavesNoFile) {
  const std::string dir = scratch_dir("ffmpeg_fails");
  const std::string output = dir + "/show.no-such-container";
  const CommandResult r = capture(
      {"--to", "0.5", "--fps", "10", "--size", "32x24", "--quiet", "--output", output}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ffmpeg failed"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(output));
}

// A name without an extension (as the user sees one: a hidden file's
// leading dot starts none) gets a Matroska file, in any directory.
TEST(CaptureProgram, ANameWithoutExtensionIsWrittenAsMatroska) {
  const std::string dir = scratch_dir("no_extension");
  fs::create_directories(dir + "/a.b");
  fs::create_directories(dir + "/dir.d");
  for (const std::string name : {"clip", "a.b/clip", "dir.d/clip", ".hidden"}) {
    SCOPED_TRACE(name);
    const CommandResult r = capture(
        {"--to", "0.3", "--fps", "10", "--size", "32x24", "--quiet", "--output", name}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const CommandResult format = run_command(
        {"ffprobe", "-v", "error", "-show_entries", "format=format_name", "-of",
         "default=noprint_wrappers=1:nokey=1", "file:" + dir + "/" + name},
        dir);
    EXPECT_EQ(format.out.rfind("matroska", 0), 0u) << format.out << format.err;
    EXPECT_EQ(probe_stream("file:" + dir + "/" + name, "v:0", dir)["nb_read_frames"], "3");
  }
  // Nothing but what was asked for, and the logs of the runs.
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    left.push_back(entry.path().lexically_relative(dir).string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".hidden", "a.b", "a.b/clip", "clip", "dir.d",
                                            "dir.d/clip", "stderr.txt", "stdout.txt"}));
}

// A FIFO named as the output is written into, as a shell's '>' would, and
// stays a FIFO: another program reads the video as it is made, in Matroska or
// in an MP4 that cannot go back to write its index.
TEST(CaptureProgram, AFifoTakesTheVideoInPlace) {
  for (const std::string name : {"pipe.mkv", "pipe.mp4"}) {
    SCOPED_TRACE(name);
    const std::string dir = scratch_dir("fifo");
    const std::string fifo = dir + "/" + name;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    std::string received;
    std::atomic<bool> read_all{false};
    std::thread reader([&] {
      std::ifstream in(fifo, std::ios::binary);  // waits for the capture to open it
      received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      read_all = true;
    });
    const CommandResult r = capture(
        {"--to", "0.5", "--fps", "10", "--size", "32x24", "--quiet", "--output", fifo}, dir);
    // A reader still waiting for a writer (the capture failed before it
    // opened the FIFO) is let go by a writer that writes nothing.
    while (!read_all) {
      if (const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat info {};
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
    const std::string copy = dir + "/received" + name.substr(name.rfind('.'));
    std::ofstream(copy, std::ios::binary) << received;
    auto v = probe_stream(copy, "v:0", dir);
    EXPECT_EQ(v["codec_name"], "h264");
    EXPECT_EQ(v["nb_read_frames"], "5");
    EXPECT_EQ(probe_stream(copy, "a:0", dir)["codec_name"], "aac");
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
    }
  }
}

TEST(CaptureProgram, ShortVideoHasTheRightStreams) {
  const std::string dir = scratch_dir("video");
  const std::string video = dir + "/part.mp4";
  // 2 s from 13 s: across scene 5's fade-out into scene 2.
  const CommandResult r = capture(
      {"--from", "13", "--to", "15", "--fps", "12", "--size", "96x54", "--output", video}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("frames"), std::string::npos) << "no progress on stderr: " << r.err;

  auto v = probe_stream(video, "v:0", dir);
  EXPECT_EQ(v["codec_name"], "h264");
  EXPECT_EQ(v["width"], "96");
  EXPECT_EQ(v["height"], "54");
  EXPECT_EQ(v["nb_read_frames"], "24");
  EXPECT_EQ(v["r_frame_rate"], "12/1");
  EXPECT_NEAR(std::stod(v["duration"].empty() ? "0" : v["duration"]), 2.0, 1e-3);

  auto a = probe_stream(video, "a:0", dir);
  EXPECT_EQ(a["codec_name"], "aac");
  EXPECT_EQ(a["sample_rate"], "44100");
  EXPECT_EQ(a["channels"], "2");
  // AAC works in blocks of 1024 samples: the stream may end up to a block late.
  EXPECT_NEAR(std::stod(a["duration"].empty() ? "0" : a["duration"]), 2.0, 0.05);
}

TEST(CaptureProgram, AFrameWithoutOutputLandsInTheCurrentDirectory) {
  const std::string dir = scratch_dir("frame_default");
  const CommandResult r = capture({"--frame", "0", "--size", "8x6", "--quiet"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(read_png_rgb(dir + "/morvane-frame.png", w, h, rgb));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 6);
  // Time 0 is the show's first frame: fully faded to black.
  EXPECT_EQ(rgb, std::vector<uint8_t>(8 * 6 * 3, 0));
}

TEST(CaptureProgram, SingleFramesAreTheSameOnEveryRun) {
  const std::string dir = scratch_dir("frame_twice");
  const CommandResult first = capture(
      {"--frame", "86.25", "--fps", "4", "--size", "40x30", "--quiet", "--output", dir + "/a.png"},
      dir);
  ASSERT_EQ(first.status, 0) << first.err;
  const CommandResult second = capture(
      {"--frame", "86.25", "--fps", "4", "--size", "40x30", "--quiet", "--output", dir + "/b.png"},
      dir);
  ASSERT_EQ(second.status, 0) << second.err;
  int w = 0, h = 0;
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(read_png_rgb(dir + "/a.png", w, h, a));
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  ASSERT_TRUE(read_png_rgb(dir + "/b.png", w, h, b));
  EXPECT_EQ(a, b);
}

std::vector<uint8_t> flipped_rows(const std::vector<uint8_t>& rgb, int width, int height) {
  std::vector<uint8_t> out(rgb.size());
  const size_t row = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    std::copy_n(rgb.begin() + y * row, row, out.begin() + (height - 1 - y) * row);
  }
  return out;
}

// The one test that draws in this process: the offscreen host keeps the show's
// state from frame to frame, so it walks the same frames from 0 as the program.
TEST(CaptureProgram, FramesMatchTheOffscreenHostAtTheSameTimes) {
  const std::string dir = scratch_dir("match");
  constexpr int width = 96;
  constexpr int height = 72;
  constexpr uint32_t fps = 5;
  const std::vector<std::string> common = {"--fps", "5", "--size", "96x72", "--quiet"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), common.begin(), common.end());
    return args;
  };
  // Scene 1's fade-out, scene 4's fade-in (it draws from demo_rand on every
  // frame) and the start of its hold: frames that depend on what came before.
  const CommandResult png =
      capture(with({"--from", "85.2", "--to", "86.6", "--png-sequence", dir + "/frames"}), dir);
  ASSERT_EQ(png.status, 0) << png.err;
  const CommandResult video =
      capture(with({"--from", "85.2", "--to", "86.6", "--output", dir + "/part.mp4"}), dir);
  ASSERT_EQ(video.status, 0) << video.err;
  const CommandResult single =
      capture(with({"--frame", "86.2", "--output", dir + "/single.png"}), dir);
  ASSERT_EQ(single.status, 0) << single.err;
  // The video's frames, decoded back to RGB.
  const CommandResult decode = run_command({"ffmpeg", "-v", "error", "-i", dir + "/part.mp4", "-f",
                                            "rawvideo", "-pix_fmt", "rgb24", dir + "/part.rgb"},
                                           dir);
  ASSERT_EQ(decode.status, 0) << decode.err;
  const std::string decoded = read_text(dir + "/part.rgb");
  constexpr size_t frame_bytes = width * height * 3;

  ASSERT_TRUE(offscreen_open(width, height));
  const uint64_t first = first_frame_at_or_after(85200, fps);
  const uint64_t end = first_frame_at_or_after(86600, fps);
  ASSERT_EQ(end - first, 7u);
  ASSERT_EQ(decoded.size(), (end - first) * frame_bytes);
  std::vector<std::vector<uint8_t>> expected;
  std::vector<uint8_t> rgb(frame_bytes);
  for (uint64_t n = 0; n < end; ++n) {
    offscreen_render_at(frame_time_ms(n, fps));
    if (n < first) continue;
    rgb_top_down_from_gl(offscreen_pixels(), width, height, rgb.data());
    expected.push_back(rgb);
    char name[64];
    std::snprintf(name, sizeof name, "/frames/frame_%06llu.png",
                  static_cast<unsigned long long>(n - first));
    int w = 0, h = 0;
    std::vector<uint8_t> got;
    ASSERT_TRUE(read_png_rgb(dir + name, w, h, got)) << name;
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    EXPECT_EQ(got, rgb) << "PNG frame " << n - first << " (show frame " << n << ")";
    if (frame_time_ms(n, fps) == 86200) {
      std::vector<uint8_t> single_rgb;
      ASSERT_TRUE(read_png_rgb(dir + "/single.png", w, h, single_rgb));
      EXPECT_EQ(single_rgb, rgb) << "--frame 86.2";
    }
  }
  offscreen_close();

  // H.264 is lossy, so each decoded frame must be close to its own frame,
  // closer than to any other frame of the stretch, and upright.
  for (size_t k = 0; k < expected.size(); ++k) {
    const std::vector<uint8_t> got(decoded.begin() + k * frame_bytes,
                                   decoded.begin() + (k + 1) * frame_bytes);
    const double own = mean_abs_difference(got, expected[k]);
    EXPECT_LT(own, 12.0) << "video frame " << k;
    for (size_t j = 0; j < expected.size(); ++j) {
      if (j == k || mean_abs_difference(expected[j], expected[k]) < 2 * own) continue;
      EXPECT_LT(own, mean_abs_difference(got, expected[j])) << "video frame " << k << " vs " << j;
    }
    const std::vector<uint8_t> upside_down = flipped_rows(expected[k], width, height);
    if (mean_abs_difference(upside_down, expected[k]) >= 2 * own) {
      EXPECT_LT(own, mean_abs_difference(got, upside_down)) << "video frame " << k;
    }
  }

  // The track under those frames: 1.4 s of the music from 85.2 s on.
  const std::string wav = read_text(dir + "/frames/music.wav");
  ASSERT_EQ(wav.size(), 44u + (end - first) * (44100u / fps) * 4u);
  MusicPcm pcm;
  std::string error;
  const AssetBytes music = find_asset(asset_music);
  ASSERT_TRUE(decode_music(music.data, music.size, pcm, error)) << error;
  std::vector<int16_t> slice;
  music_slice(pcm, 85200u * 44100u / 1000u, (end - first) * (44100u / fps), slice);
  EXPECT_EQ(0, std::memcmp(wav.data() + 44, slice.data(), slice.size() * sizeof(int16_t)));
}

}  // namespace
