// The quit path every platform shares: its order, the exit code it ends
// with, and a sound device whose close never returns, which must neither keep
// the process alive nor keep the desktop in the show's display mode.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "show/ways_out.h"

namespace {

std::thread::id display_thread;

// Each step says on stderr that it ran (and, for the display, on which thread),
// so the test sees it after the process has ended.
void say(const char* what) {
  std::fputs(what, stderr);
  std::fflush(stderr);
}
void stop_in_time() { say("stop;"); }
void stop_never() {
  say("stop;");
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
void stop_here() {
  say(std::this_thread::get_id() == display_thread ? "stop on the display's thread;"
                                                     : "stop elsewhere;");
}
void restore() {
  say(std::this_thread::get_id() == display_thread ? "restore on the display's thread;"
                                                     : "restore elsewhere;");
}
void release() { say("release;"); }
void end_of_process() { say("exit handlers;"); }

[[noreturn]] void leave(const QuitSteps& steps, int code, uint32_t grace_ms) {
  display_thread = std::this_thread::get_id();
  std::atexit(end_of_process);
  leave_show(steps, code, grace_ms);
}

struct Case {
  const char* name;
  void (*stop)();
  int code;
  const char* said;  // every step in order, and nothing else
  uint32_t grace_ms = 300;
};

TEST(WaysOutDeathTest, EveryWayOutRestoresTheDisplayAndEndsWithItsCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Case cases[] = {
      {"a quit key", stop_in_time, 0,
       "^stop;restore on the display's thread;release;exit handlers;$"},
      {"a termination request", stop_in_time, 143,
       "^stop;restore on the display's thread;release;exit handlers;$"},
      // The device holds its close: the display is still given back, on its own
      // thread, and the process ends without freeing anything more.
      {"a sound close that hangs", stop_never, 0, "^stop;restore on the display's thread;$"},
      {"a signal while the sound close hangs", stop_never, 130,
       "^stop;restore on the display's thread;$"},
      // A platform without threads whose sound closes at once (the page): the
      // same steps in the same order, all on the calling thread.
      {"in line, as the page leaves", stop_here, 0,
       "^stop on the display's thread;restore on the display's thread;release;exit handlers;$",
       quit_in_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QuitSteps steps{c.stop, restore, release};
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EXIT(leave(steps, c.code, c.grace_ms), testing::ExitedWithCode(c.code), c.said);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    if (c.stop == stop_never) {
      EXPECT_GE(seconds, 0.3) << "the sound device gets its grace period";
    }
    EXPECT_LT(seconds, 3.0) << "nothing waits for a device that hangs";
  }
}

TEST(WaysOut, TheShowIsLeftOnlyOnceLeaveShowBegan) { EXPECT_FALSE(leaving_show()); }

}  // namespace
