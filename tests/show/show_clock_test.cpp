// The show's clock against a fake music position and a fake system clock: a
// table of what the music and the program do, and what the picture must do.
#include "show/show_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t frame_ms = 16;

// What the music layer answers at `t` ms after the clock's start.
struct Reading {
  uint32_t position_ms;
  MusicHeard heard = MusicHeard::playing;
};

struct Case {
  std::string name;
  uint32_t start_ms;                            // the system clock at the start
  bool music_heard;                             // the music started
  std::function<uint32_t(int tick)> step_ms;    // system clock step before each tick
  std::function<Reading(uint32_t t)> music;     // the music at t ms after the start
  uint32_t duration_ms;                         // ticks until t passes it
  bool smooth;                                  // every step within 0.9..1.1 of the clock's
  int64_t max_lead_ms;                          // how far the picture may get ahead of the music
  uint32_t settled_after_ms;                    // from here on:
  int64_t settled_within_ms;                    //   |show - music| at most this
  std::vector<std::pair<uint32_t, ShowClockEvent>> events;  // (t, event), t within a tick
  bool free_after_events;                       // after the last event: exactly the clock's steps
};

uint32_t every_frame(int) { return frame_ms; }

// A gap of `gap_ms` in the program's ticks at tick `at`.
std::function<uint32_t(int)> stopped_at(int at, uint32_t gap_ms) {
  return [=](int tick) { return tick == at ? gap_ms : frame_ms; };
}

std::vector<Case> cases() {
  std::vector<Case> all;
  all.push_back({"steady: the picture is the music", 5000, true, every_frame,
                 [](uint32_t t) { return Reading{t}; }, 5000, true, 0, 0, 0, {}, false});
  all.push_back({"steady across the system clock's wrap", 0xfffff000u, true, every_frame,
                 [](uint32_t t) { return Reading{t}; }, 8000, true, 0, 0, 0, {}, false});
  all.push_back({"a device whose clock runs 0.5 % slow", 0, true, every_frame,
                 [](uint32_t t) { return Reading{t - t / 200}; }, 20000, true, 3, 2000, 3, {},
                 false});
  all.push_back({"a device whose clock runs 0.5 % fast", 0, true, every_frame,
                 [](uint32_t t) { return Reading{t + t / 200}; }, 20000, true, 0, 2000, 3, {},
                 false});
  all.push_back({"music heard 60 ms later than its first reading said", 0, true, every_frame,
                 [](uint32_t t) { return Reading{t < 60 ? 1 : t - 60}; }, 3000, true, 61, 1500, 2,
                 {}, false});
  all.push_back({"music 60 ms further than the picture", 0, true, every_frame,
                 [](uint32_t t) { return Reading{t + 60}; }, 3000, true, 0, 1500, 2, {}, false});
  all.push_back({"a coarse position, in steps of 20 ms", 0, true, every_frame,
                 [](uint32_t t) { return Reading{t / 20 * 20}; }, 5000, true, 20, 500, 20, {},
                 false});
  // The whole program stopped for 2 s at tick 150 (t = 2400): the music had
  // been handed 93 ms more, heard while we were stopped; then it stands still
  // 150 ms while the server refills, and plays on from there.
  all.push_back({"the program stopped 2 s (SIGSTOP, SIGCONT)", 1000, true, stopped_at(150, 2000),
                 [](uint32_t t) {
                   const uint32_t stop = 150 * frame_ms;  // the last tick before
                   const uint32_t cont = stop + 2000;
                   if (t <= stop) return Reading{t};
                   if (t < cont + 150) return Reading{stop + 93};
                   return Reading{stop + 93 + (t - cont - 150)};
                 },
                 8000, false, 100, 6500, 2, {}, false});
  all.push_back({"the program held up 2 s while the music played on", 1000, true,
                 stopped_at(150, 2000), [](uint32_t t) { return Reading{t}; }, 6000, true, 0, 0,
                 0, {}, false});
  // A page behind another tab for 2 s draws no frame while its music plays
  // on, here 40 ms short of the system clock's 2 s: the first frame shown
  // again is at the music, not slewed towards it over the frames after.
  all.push_back({"no frame for 2 s while the music played on, 40 ms short", 1000, true,
                 stopped_at(150, 2000),
                 [](uint32_t t) { return Reading{t <= 150 * frame_ms ? t : t - 40}; }, 6000,
                 false, 0, 150 * frame_ms + 2000, 1, {}, false});
  all.push_back({"an underrun: the music stands still 300 ms", 0, true, every_frame,
                 [](uint32_t t) {
                   if (t < 2000) return Reading{t};
                   if (t < 2300) return Reading{2000};
                   return Reading{t - 300};
                 },
                 5000, false, 100, 4000, 2, {}, false});
  all.push_back({"the music jumps 500 ms ahead of the picture", 0, true, every_frame,
                 [](uint32_t t) { return Reading{t < 2000 ? t : t + 500}; }, 4000, false, 0, 2100,
                 0, {}, false});
  all.push_back({"the music ends", 0, true, every_frame,
                 [](uint32_t t) {
                   return t < 3000 ? Reading{t} : Reading{3000, MusicHeard::ended};
                 },
                 6000, true, 0, 0, 0, {{3000, ShowClockEvent::music_ended}}, true});
  all.push_back({"the device is lost", 0, true, every_frame,
                 [](uint32_t t) {
                   return t < 3000 ? Reading{t} : Reading{t < 3050 ? t : 3050, MusicHeard::lost};
                 },
                 6000, true, 0, 0, 0, {{3000, ShowClockEvent::music_lost}}, true});
  all.push_back({"a frozen sound server: the position stands still for good", 0, true,
                 every_frame, [](uint32_t t) { return Reading{std::min<uint32_t>(t, 3000)}; },
                 8000, false, 100, 0, 100,
                 // 3008: the last tick that saw the position move.
                 {{3008 + music_silence_limit_ms, ShowClockEvent::music_silent}}, true});
  // A slow machine: every tick long, none of them a break. Its music standing
  // still is noticed as on a fast one, and the picture moves on.
  all.push_back({"3 frames a second, the music stuck from the start", 0, true,
                 [](int) { return 333u; }, [](uint32_t) { return Reading{120}; }, 10000, false,
                 0, 0, 0, {{333 + music_silence_limit_ms, ShowClockEvent::music_silent}}, true});
  all.push_back({"1 frame a second, the music frozen after 3 s", 0, true,
                 [](int) { return 1000u; },
                 [](uint32_t t) { return Reading{std::min<uint32_t>(t, 3000)}; }, 12000, false, 0,
                 0, 0, {{3000 + music_silence_limit_ms, ShowClockEvent::music_silent}}, true});
  all.push_back({"3 frames a second, the music playing", 0, true, [](int) { return 333u; },
                 [](uint32_t t) { return Reading{t}; }, 10000, false, 0, 0, 0, {}, false});
  // The slow machine's program stopped 5 s at tick 10 (t = 3330); its music
  // stands still 400 ms after, as the server refills.
  all.push_back({"3 frames a second, the program stopped 5 s", 0, true,
                 [](int tick) { return tick == 10 ? 5000u : 333u; },
                 [](uint32_t t) {
                   const uint32_t stop = 10 * 333;
                   const uint32_t cont = stop + 5000;
                   if (t <= stop) return Reading{t};
                   if (t < cont + 400) return Reading{stop};
                   return Reading{stop + (t - cont - 400)};
                 },
                 12000, false, 100, 10000, 0, {}, false});
  all.push_back({"music that never started", 7, false, every_frame,
                 [](uint32_t) { return Reading{0}; }, 3000, true, 0, 0, 0, {}, false});
  return all;
}

TEST(ShowClock, FollowsTheHeardMusicWithoutEverSteppingBack) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ShowClock clock;
    uint32_t now = c.start_ms;
    uint32_t t = 0;
    show_clock_start(clock, now, c.music_heard ? 1 : 0, c.music_heard);
    uint32_t shown = show_clock_ms(clock);
    EXPECT_EQ(shown, 0u);
    std::vector<std::pair<uint32_t, ShowClockEvent>> events;
    std::vector<uint32_t> event_steps;
    int64_t lead = 0;
    int64_t settled_drift = 0;
    for (int tick = 0; t < c.duration_ms; ++tick) {
      const uint32_t step = c.step_ms(tick);
      now += step;
      t += step;
      const Reading music = c.music(t);
      const ShowClockEvent event = show_clock_tick(clock, now, music.position_ms, music.heard);
      const uint32_t next = show_clock_ms(clock);
      if (event != ShowClockEvent::none) {
        events.emplace_back(t, event);
        event_steps.push_back(step);
      }
      const int64_t advance = static_cast<int64_t>(next) - shown;
      ASSERT_GE(advance, 0) << "the picture stepped back at t = " << t;
      if (c.smooth && step == frame_ms) {
        EXPECT_GE(advance, step * 9 / 10 - 1) << "a visible slow-down at t = " << t;
        EXPECT_LE(advance, step * 11 / 10 + 1) << "a visible jump at t = " << t;
      }
      if (c.free_after_events && !events.empty() && event == ShowClockEvent::none) {
        EXPECT_EQ(advance, step) << "not on the system clock after the music at t = " << t;
      }
      if (c.music_heard && events.empty()) {
        const int64_t drift = static_cast<int64_t>(next) - music.position_ms;
        lead = std::max(lead, drift);
        if (t >= c.settled_after_ms) settled_drift = std::max(settled_drift, std::abs(drift));
      }
      if (!c.music_heard) {
        EXPECT_EQ(next, t);
      }
      shown = next;
    }
    EXPECT_LE(lead, c.max_lead_ms) << "the picture ran ahead of the music";
    EXPECT_LE(settled_drift, c.settled_within_ms) << "the picture did not settle on the music";
    ASSERT_EQ(events.size(), c.events.size());
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].second, c.events[i].second);
      EXPECT_GE(events[i].first, c.events[i].first);
      // Told on the first tick at or after its time.
      EXPECT_LT(events[i].first, c.events[i].first + event_steps[i]) << "told late";
    }
  }
}

// After the program stopped, the first tick puts the picture where the music
// is heard: not 2 s ahead, and not held back either.
TEST(ShowClock, AStoppedProgramResumesAtTheHeardPosition) {
  ShowClock clock;
  show_clock_start(clock, 100, 1, true);
  for (uint32_t t = 16; t <= 1600; t += 16) show_clock_tick(clock, 100 + t, t, MusicHeard::playing);
  ASSERT_EQ(show_clock_ms(clock), 1600u);
  EXPECT_EQ(show_clock_tick(clock, 100 + 1600 + 2000, 1690, MusicHeard::playing),
            ShowClockEvent::none);
  EXPECT_EQ(show_clock_ms(clock), 1690u);
  // The music stands still a moment as the device restarts: the picture waits
  // no more than the slew allows, and tells of no silence.
  for (uint32_t t = 16; t <= 160; t += 16) {
    EXPECT_EQ(show_clock_tick(clock, 100 + 3600 + t, 1690, MusicHeard::playing),
              ShowClockEvent::none);
    EXPECT_LE(show_clock_ms(clock), 1690u + show_clock_reanchor_ms);
  }
}

// A gap in the program's own ticks longer than the silence limit is no
// silence of the music: the standstill is counted over ticks only.
TEST(ShowClock, AGapInTheTicksIsNoSilenceOfTheMusic) {
  ShowClock clock;
  show_clock_start(clock, 0, 1, true);
  show_clock_tick(clock, 16, 16, MusicHeard::playing);
  show_clock_tick(clock, 32, 16, MusicHeard::playing);  // standing still from here
  EXPECT_EQ(show_clock_tick(clock, 32 + 3000, 16, MusicHeard::playing), ShowClockEvent::none);
  EXPECT_EQ(show_clock_tick(clock, 32 + 3016, 16, MusicHeard::playing), ShowClockEvent::none);
  EXPECT_TRUE(clock.following);
}

}  // namespace
