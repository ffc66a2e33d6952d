// The clock's start from the music and the running show's clock over it,
// with the fake music layer and a clock that the test moves.
#include "show/music_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/demo_state.h"
#include "show/show_clock.h"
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
    clock = ShowClock{};
    clock.last_now_ms = 777;  // a clock not started by the test
  }
  FakeMusicScript script;
  ShowClock clock;
};

TEST_F(MusicClock, TheClockStartsWhenThePositionFirstMoves) {
  script.positions = {0, 0, 0, 23};
  now = 1000;
  step = 5;
  EXPECT_EQ(start_music_and_clock(clock, fake_music(script), stepping_clock, 3000), MusicStart::playing);
  EXPECT_EQ(script.start_calls, 1);
  EXPECT_EQ(script.position_calls, 4);
  // begin (1000), three readings while the position was 0, then the start.
  EXPECT_EQ(clock.last_now_ms, 1020u);
}

TEST_F(MusicClock, AFailedStartLeavesTheClockAndNeverAsksThePosition) {
  script.start_answer = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(start_music_and_clock(clock, fake_music(script), stepping_clock, 3000), MusicStart::failed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(script.calls, std::vector<std::string>{"start"});
  EXPECT_EQ(clock.last_now_ms, 777u);
}

TEST_F(MusicClock, ASilentDeviceEndsTheWaitAtItsBoundAcrossTheTimersWrap) {
  now = 0xffffff00u;  // the wait runs across the 32-bit wrap
  step = 100;
  testing::internal::CaptureStderr();
  EXPECT_EQ(start_music_and_clock(clock, fake_music(script), stepping_clock, 3000), MusicStart::silent);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "morvane: the music did not start playing; the show goes on in silence\n");
  EXPECT_EQ(script.position_calls, 30);  // 3000 ms at 100 ms a reading
  EXPECT_EQ(clock.last_now_ms, 0xffffff00u + 31 * 100);
}

// The running show's clock over the music layer: what the viewer is told when
// the sound stops before the music's end, and what happens to the music.
struct AdvanceCase {
  const char* name;
  std::vector<uint32_t> positions;  // the music's answers, one per tick after the start
  bool ended;
  const char* lost;
  int ticks;
  std::string told;    // stderr
  int silence_calls;
};

TEST_F(MusicClock, TheSoundStoppingIsToldOnceAndTheMusicSilenced) {
  const AdvanceCase table[] = {
      {"plays on", {}, false, nullptr, 40, "", 0},
      {"ends", {}, true, nullptr, 40, "", 0},
      {"the server goes away", {}, false, "the sound server went away", 40,
       "morvane: the sound stopped (the sound server went away); the show goes on in silence\n",
       1},
      {"stands still for good", {1, 50, 100}, false, nullptr, 40,
       "morvane: the sound stopped (nothing of the music was heard for a second); the show goes "
       "on in silence\n",
       1},
  };
  for (const AdvanceCase& c : table) {
    SCOPED_TRACE(c.name);
    script = FakeMusicScript{};
    script.positions = {1};
    now = 1000;
    step = 0;
    ASSERT_EQ(start_music_and_clock(clock, fake_music(script), stepping_clock, 3000),
              MusicStart::playing);
    script.positions.insert(script.positions.end(), c.positions.begin(), c.positions.end());
    if (c.positions.empty()) {
      // A playing music, heard in step with the clock.
      for (int i = 1; i <= c.ticks; ++i) script.positions.push_back(1 + i * 50);
    }
    script.ended = c.ended;
    script.lost = c.lost;
    testing::internal::CaptureStderr();
    uint32_t last = 0;
    for (int i = 1; i <= c.ticks; ++i) {
      advance_show_clock(clock, fake_music(script), 1000 + i * 50);
      EXPECT_GE(demo.elapsed_ms, last) << "stepped back";
      last = demo.elapsed_ms;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told);
    EXPECT_EQ(script.silence_calls, c.silence_calls);
    // Whatever the music did, the picture went on: 40 ticks of 50 ms.
    EXPECT_GE(demo.elapsed_ms, 40u * 50 - show_clock_reanchor_ms - 1000);
  }
}

}  // namespace
