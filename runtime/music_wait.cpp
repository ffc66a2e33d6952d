#include "runtime/music_wait.h"

#include <cstdio>
#include <thread>

#include "runtime/demo_state.h"

bool wait_for_music_start(uint32_t (*position)(), uint32_t timeout_ms) {
  const uint32_t begin = clock_now_ms();
  while (position() == 0) {
    // Unsigned difference: correct across the timer's wrap.
    if (clock_now_ms() - begin >= timeout_ms) return false;
    std::this_thread::yield();
  }
  return true;
}

MusicStart start_music_and_clock(bool (*start)(), uint32_t (*position)(), uint32_t timeout_ms) {
  // A failed start ends the run; the start-up reports it once demo_run returns.
  if (!start()) return MusicStart::failed;
  const bool heard = wait_for_music_start(position, timeout_ms);
  if (!heard) std::fputs("morvane: the music did not start playing; the show goes on in silence\n", stderr);
  demo.start_time_ms = clock_now_ms();
  return heard ? MusicStart::playing : MusicStart::silent;
}
