// The capture program and the show's fixed steps: the same show at every
// frame rate, and a late range or frame identical to the same frames of a
// whole capture although the frames before it are not drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/capture/capture_program_support.h"
#include "tools/capture/frame_clock.h"

namespace {

constexpr int width = 32;
constexpr int height = 24;
const std::string size = "32x24";

std::vector<uint8_t> png_frame(const std::string& dir, uint64_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06llu.png", static_cast<unsigned long long>(index));
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  EXPECT_TRUE(read_png_rgb(dir + name, w, h, rgb)) << dir + name;
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  return rgb;
}

int lit_bytes(const std::vector<uint8_t>& rgb) {
  int lit = 0;
  for (uint8_t b : rgb) lit += b > 16;
  return lit;
}

// A show time as the command line takes it: seconds with three decimals.
std::string seconds(uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%03u", ms / 1000, ms % 1000);
  return text;
}

// PNG frames of [from_ms, to_ms) at `fps`, index 0 at from_ms.
std::vector<std::vector<uint8_t>> capture_stretch(const std::string& dir, uint32_t fps,
                                                  uint32_t from_ms, uint32_t to_ms) {
  const std::string frames = dir + "/" + std::to_string(fps) + "fps";
  const CommandResult r =
      capture({"--from", seconds(from_ms), "--to", seconds(to_ms), "--fps", std::to_string(fps),
               "--size", size, "--quiet", "--png-sequence", frames},
              dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::vector<uint8_t>> out;
  const uint64_t n = first_frame_at_or_after(to_ms, fps) - first_frame_at_or_after(from_ms, fps);
  for (uint64_t i = 0; i < n; ++i) out.push_back(png_frame(frames, i));
  return out;
}

struct Stretch {
  uint32_t from_ms, to_ms;
  const char* what;
};

// 120 frames a second show at every second frame, and 30 at every frame, the
// 60 fps frame of the same time: the creatures and the star stream move per
// 1/60 s of the clock, not per frame, and the switches, their starts and the
// shared generator come at the same moments.
TEST(CaptureSteps, ThirtyAndOneHundredTwentyFramesASecondShowTheSixtyFrames) {
  const Stretch stretches[] = {
      {85700, 86200, "scene 1 to scene 4: the star stream launched and flying"},
      {93600, 94100, "scene 4 to scene 3: the creatures start to turn and trail"},
      {116500, 116800, "scene 3 again, after scene 0"},
      {131000, 131300, "scene 4 again"},
      {136900, 137300, "scene 4 to the credits: their own clock and rays"},
      {1900, 2200, "the opening: its own clock"},
  };
  for (const Stretch& s : stretches) {
    SCOPED_TRACE(s.what);
    const std::string dir = scratch_dir("rates_" + std::to_string(s.from_ms));
    const auto at60 = capture_stretch(dir, 60, s.from_ms, s.to_ms);
    const auto at30 = capture_stretch(dir, 30, s.from_ms, s.to_ms);
    const auto at120 = capture_stretch(dir, 120, s.from_ms, s.to_ms);
    ASSERT_EQ(at120.size(), 2 * at60.size());
    ASSERT_EQ(at30.size() * 2, at60.size());
    int moving = 0;
    for (size_t i = 0; i < at60.size(); ++i) {
      EXPECT_EQ(at120[2 * i], at60[i]) << "120 fps frame " << 2 * i << ", 60 fps frame " << i;
      if (i % 2 == 0) {
        EXPECT_EQ(at30[i / 2], at60[i]) << "30 fps frame " << i / 2;
      }
      if (i > 0 && at60[i] != at60[i - 1]) ++moving;
    }
    // Something to compare: pictures, not black, that change from frame to frame.
    EXPECT_GT(lit_bytes(at60.back()), width * height / 4);
    EXPECT_GT(moving, static_cast<int>(at60.size()) / 2);
  }
}

// One whole capture from 0 draws every frame; late frames and ranges of other
// captures at the same rate must be the same pictures. 8 frames a second puts
// every second frame between two steps, so the late captures must also carry
// the steps exactly as the whole one did.
TEST(CaptureSteps, LateFramesAndRangesAreTheWholeCapturesFrames) {
  const std::string dir = scratch_dir("late");
  constexpr uint32_t fps = 8;
  const std::vector<std::string> common = {"--fps", std::to_string(fps), "--size", size,
                                           "--quiet"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), common.begin(), common.end());
    return args;
  };
  const CommandResult whole =
      capture(with({"--from", "0", "--to", "116.3", "--png-sequence", dir + "/whole"}), dir);
  ASSERT_EQ(whole.status, 0) << whole.err;

  struct Single {
    const char* time;
    uint32_t ms;
    const char* what;
  };
  for (const Single& s : {Single{"88", 88000, "scene 4's hold"},
                          Single{"88.125", 88125, "scene 4, between two steps"},
                          Single{"100", 100000, "scene 3's hold"},
                          Single{"116.25", 116250, "scene 3's second showing"}}) {
    SCOPED_TRACE(s.what);
    const std::string out = dir + "/single_" + std::string(s.time) + ".png";
    const CommandResult r = capture(with({"--frame", s.time, "--output", out}), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(read_png_rgb(out, w, h, rgb));
    const std::vector<uint8_t> expected = png_frame(dir + "/whole", s.ms * fps / 1000);
    EXPECT_EQ(rgb, expected) << "--frame " << s.time;
    EXPECT_GT(lit_bytes(rgb), width * height / 4);
  }

  // Across the switch from scene 4 to scene 3.
  const CommandResult range = capture(
      with({"--from", "93.5", "--to", "94.25", "--png-sequence", dir + "/range"}), dir);
  ASSERT_EQ(range.status, 0) << range.err;
  const uint64_t first = first_frame_at_or_after(93500, fps);
  const uint64_t end = first_frame_at_or_after(94250, fps);
  for (uint64_t n = first; n < end; ++n) {
    EXPECT_EQ(png_frame(dir + "/range", n - first), png_frame(dir + "/whole", n))
        << "show frame " << n;
  }
}

}  // namespace
