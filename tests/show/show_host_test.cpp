// The show's life as the host sequences it over a fake platform and a fake
// show: every call of either lands in one log, so the order of prepare,
// start, clock, steps, draw and present, and the unwinding of a failed start
// and of the quit path, are seen as one sequence. No GL context is needed:
// the letterbox stays closed (a window, or a full screen of the chosen size).
#include "show/show_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> log_lines;
bool start_answer = true;

// In a death test's child the log is said on stderr, where the parent reads it.
bool say_on_stderr = false;
void note(const std::string& line) {
  log_lines.push_back(line);
  if (say_on_stderr) {
    std::fprintf(stderr, "%s;", line.c_str());
    std::fflush(stderr);
  }
}

// The show's side.
void prepare() { note("prepare"); }
bool start() {
  note("start");
  return start_answer;
}
void reshape(int32_t width, int32_t height) {
  note("reshape " + std::to_string(width) + "x" + std::to_string(height));
}
void tick(uint32_t now_ms) { note("tick " + std::to_string(now_ms)); }
void draw() { note("draw"); }
bool is_quit_key(unsigned char key) { return key == 'q'; }
void stop() { note("stop"); }
void release() { note("release"); }

// The platform's side.
void present() { note("present"); }
void restore_display() {
  note("restore");
  // A platform whose restore sends a close request of its own (leaving game
  // mode destroys the window) asks whether a way out already runs.
  if (!show_host_leaving()) note("restored outside a way out");
}
void close_display() { note("close"); }

DisplayDesc window_desc() {
  return DisplayDesc{"title", 640,     480,         false, prepare, start,
                     reshape, tick,    draw,        is_quit_key, stop, release};
}
const HostSystemCalls system_calls{nullptr, present, restore_display, close_display, quit_in_line};

class ShowHost : public ::testing::Test {
 protected:
  void SetUp() override {
    log_lines.clear();
    start_answer = true;
    say_on_stderr = false;
  }
  DisplayDesc desc = window_desc();
};

using Log = std::vector<std::string>;

TEST_F(ShowHost, EveryFrameReadsTheClockThenDrawsThenPresents) {
  ASSERT_TRUE(show_host_start(desc, system_calls));
  show_host_resize(640, 480);
  show_host_frame(1000);
  show_host_frame(1016);
  EXPECT_EQ(log_lines, (Log{"prepare", "start", "reshape 640x480", "tick 1000", "draw", "present",
                            "tick 1016", "draw", "present"}));
}

TEST_F(ShowHost, AResizeReachesTheScenesAtTheDrawablesSize) {
  ASSERT_TRUE(show_host_start(desc, system_calls));
  log_lines.clear();
  show_host_resize(800, 0);
  show_host_frame(5);
  EXPECT_EQ(log_lines, (Log{"reshape 800x0", "tick 5", "draw", "present"}));
}

TEST_F(ShowHost, AFailedStartIsUnwoundBeforeAnyFrame) {
  start_answer = false;
  EXPECT_FALSE(show_host_start(desc, system_calls));
  // Restored inside the way out, the show's GL objects freed before the
  // platform's own; the music is never stopped (it never started).
  EXPECT_EQ(log_lines, (Log{"prepare", "start", "restore", "release", "close"}));
  EXPECT_FALSE(show_host_leaving()) << "the unwinding is over once start returns";
}

TEST_F(ShowHost, KeysThatAreNoQuitKeyChangeNothing) {
  ASSERT_TRUE(show_host_start(desc, system_calls));
  log_lines.clear();
  show_host_key('x');
  show_host_key(' ');
  EXPECT_TRUE(log_lines.empty());
  EXPECT_FALSE(show_host_leaving());
}

struct WayOut {
  const char* name;
  void (*leave)();
  int code;
};

TEST_F(ShowHost, EveryWayOutStopsRestoresReleasesThenCloses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const WayOut ways[] = {
      {"a quit key", [] { show_host_key('q'); }, 0},
      {"the close box", [] { show_host_quit(0); }, 0},
      {"a termination request", [] { show_host_quit(143); }, 143},
  };
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    EXPECT_EXIT(
        {
          ASSERT_TRUE(show_host_start(desc, system_calls));
          show_host_frame(20);
          say_on_stderr = true;
          way.leave();
        },
        testing::ExitedWithCode(way.code), "^stop;restore;release;close;$");
  }
}

}  // namespace
