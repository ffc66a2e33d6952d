#include "show/music_clock.h"

#include <cstdio>
#include <thread>

#include "runtime/demo_state.h"

bool wait_for_music_start(uint32_t (*position)(), uint32_t (*clock_ms)(), uint32_t timeout_ms) {
  const uint32_t begin = clock_ms();
  while (position() == 0) {
    // Unsigned difference: correct across the timer's wrap.
    if (clock_ms() - begin >= timeout_ms) return false;
    std::this_thread::yield();
  }
  return true;
}

MusicStart start_music_and_clock(const MusicInterface& music, uint32_t (*clock_ms)(),
                                 uint32_t timeout_ms) {
  // A failed start ends the run; the start-up reports it once demo_run returns.
  if (!music.start()) return MusicStart::failed;
  const bool heard = wait_for_music_start(music.position, clock_ms, timeout_ms);
  if (!heard)
    std::fputs("morvane: the music did not start playing; the show goes on in silence\n", stderr);
  demo.start_time_ms = clock_ms();
  return heard ? MusicStart::playing : MusicStart::silent;
}
