#include "show/ways_out.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

bool leaving = false;

// The sound's close, handed to a thread that may never come back: what it
// shares with the waiting thread lives as long as the process.
struct SoundClose {
  std::mutex lock;
  std::condition_variable done_signal;
  bool done = false;
};

}  // namespace

bool leaving_show() { return leaving; }

void leave_show(const QuitSteps& steps, int exit_code, uint32_t grace_ms) {
  leaving = true;
  if (grace_ms == quit_in_line) {
    steps.stop_sound();
    steps.restore_display();
    steps.release();
    std::exit(exit_code);
  }
  // Never destroyed: the exit below must not tear it down under a thread
  // that is still on its way out of notify_all.
  static SoundClose& close = *new SoundClose;
  void (*stop_sound)() = steps.stop_sound;
  std::thread([stop_sound] {
    stop_sound();
    std::lock_guard<std::mutex> hold(close.lock);
    close.done = true;
    close.done_signal.notify_all();
  }).detach();
  bool closed = false;
  {
    std::unique_lock<std::mutex> hold(close.lock);
    closed = close.done_signal.wait_for(hold, std::chrono::milliseconds(grace_ms),
                                        [] { return close.done; });
  }
  steps.restore_display();
  if (!closed) std::_Exit(exit_code);
  steps.release();
  std::exit(exit_code);
}
