// The clock's start from the music, with the fake music layer and a clock
// that the test moves.
#include "show/music_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/demo_state.h"
#include "tests/fakes/fake_music.h"

namespace {

// A clock that advances `step` ms on every reading, from `now`.
uint32_t now = 0;
uint32_t step = 0;
uint32_t stepping_clock() {
  const uint32_t t = now;
  now += step;
  return t;
}

class MusicClock : public ::testing::Test {
 protected:
  void SetUp() override {
    now = 0;
    step = 0;
    demo.start_time_ms = 777;
  }
  FakeMusicScript script;
};

TEST_F(MusicClock, TheClockStartsWhenThePositionFirstMoves) {
  script.positions = {0, 0, 0, 23};
  now = 1000;
  step = 5;
  EXPECT_EQ(start_music_and_clock(fake_music(script), stepping_clock, 3000), MusicStart::playing);
  EXPECT_EQ(script.start_calls, 1);
  EXPECT_EQ(script.position_calls, 4);
  // begin (1000), three readings while the position was 0, then the start.
  EXPECT_EQ(demo.start_time_ms, 1020u);
}

TEST_F(MusicClock, AFailedStartLeavesTheClockAndNeverAsksThePosition) {
  script.start_answer = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(start_music_and_clock(fake_music(script), stepping_clock, 3000), MusicStart::failed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(script.calls, std::vector<std::string>{"start"});
  EXPECT_EQ(demo.start_time_ms, 777u);
}

TEST_F(MusicClock, ASilentDeviceEndsTheWaitAtItsBoundAcrossTheTimersWrap) {
  now = 0xffffff00u;  // the wait runs across the 32-bit wrap
  step = 100;
  testing::internal::CaptureStderr();
  EXPECT_EQ(start_music_and_clock(fake_music(script), stepping_clock, 3000), MusicStart::silent);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "morvane: the music did not start playing; the show goes on in silence\n");
  EXPECT_EQ(script.position_calls, 30);  // 3000 ms at 100 ms a reading
  EXPECT_EQ(demo.start_time_ms, 0xffffff00u + 31 * 100);
}

}  // namespace
