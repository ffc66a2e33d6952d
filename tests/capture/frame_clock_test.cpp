/*
 * Checks the frame clock's conversions between video frame numbers, milliseconds and audio frames
 * at several frame rates. The expected values are exact fractions rounded down, so they come out
 * the same however far into the capture the frame is.
 */
#include "tools/capture/frame_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameClock, FrameTimesAreRoundedDownMillisecondsOfExactFractions) {
  EXPECT_EQ(frame_time_ms(0, 60), 0u);
  // 1000 / 60 is 16.67 ms, rounded down to 16.
  EXPECT_EQ(frame_time_ms(1, 60), 16u);
  EXPECT_EQ(frame_time_ms(2, 60), 33u);
  EXPECT_EQ(frame_time_ms(3, 60), 50u);
  // 1000 / 7 is 142.86 ms, rounded down to 142; frame 7 lands exactly on 1000.
  EXPECT_EQ(frame_time_ms(1, 7), 142u);
  EXPECT_EQ(frame_time_ms(7, 7), 1000u);
}

TEST(FrameClock, NoDriftOverTheWholeShowAndBeyond) {
  // Summing 16.666... ms steps would be off by whole frames after minutes.
  EXPECT_EQ(frame_time_ms(10500, 60), 175000u);
  EXPECT_EQ(frame_time_ms(60u * 3600u * 10u, 60), 36000000u);  // ten hours
  // 2997 frames at 30 fps is 99.9 s exactly.
  EXPECT_EQ(frame_time_ms(2997, 30), 99900u);
}

TEST(FrameClock, FirstFrameAtOrAfterIsTheSmallestSuchFrame) {
  for (uint32_t fps : {1u, 7u, 24u, 30u, 60u, 144u, 240u}) {
    // Example at 60 fps and 17 ms: frame 1 is at 16 ms, too early, and frame 2 is at 33 ms, so the
    // answer is 2.
    for (uint32_t ms : {0u, 1u, 16u, 17u, 999u, 1000u, 13800u, 85800u, 175000u}) {
      const uint64_t n = first_frame_at_or_after(ms, fps);
      EXPECT_GE(frame_time_ms(n, fps), ms) << fps << " fps, " << ms << " ms";
      if (n > 0) {
        EXPECT_LT(frame_time_ms(n - 1, fps), ms) << fps << " fps, " << ms << " ms";
      }
    }
  }
  EXPECT_EQ(first_frame_at_or_after(175000, 60), 10500u);  // the default capture's length
}

TEST(FrameClock, AudioFollowsTheVideoFrames) {
  EXPECT_EQ(audio_frame_at_video_frame(0, 60, 44100), 0u);
  EXPECT_EQ(audio_frame_at_video_frame(1, 60, 44100), 735u);
  EXPECT_EQ(audio_frame_at_video_frame(10500, 60, 44100), 175u * 44100u);
  // 44100 / 24 is 1837.5, rounded down to 1837. Two frames give 3675 exactly, not 2 × 1837 = 3674,
  // so each frame's position is taken from its own number rather than by adding up rounded steps.
  EXPECT_EQ(audio_frame_at_video_frame(1, 24, 44100), 1837u);
  EXPECT_EQ(audio_frame_at_video_frame(2, 24, 44100), 3675u);
}

}  // namespace
