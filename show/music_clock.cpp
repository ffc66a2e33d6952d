/*
 * Starts the music, waits until it is heard, and then drives the show's clock from the music on
 * every tick. start_music_and_clock runs once, before any advance_show_clock. It sets demo's
 * elapsed time to 0, and each tick after that sets it from the clock.
 */
#include "show/music_clock.h"

#include <cstdio>
#include <thread>

#include "runtime/demo_state.h"

bool wait_for_music_start(uint32_t (*position)(), uint32_t (*clock_ms)(), uint32_t timeout_ms) {
  const uint32_t begin = clock_ms();
  // A position of 0 means playback has not begun. The loop yields instead of sleeping, so the
  // start is noticed with little delay.
  while (position() == 0) {
    // Unsigned difference: correct across the timer's wrap.
    if (clock_ms() - begin >= timeout_ms) return false;
    std::this_thread::yield();
  }
  return true;
}

MusicStart start_music_and_clock(ShowClock& clock, const MusicInterface& music,
                                 uint32_t (*clock_ms)(), uint32_t timeout_ms) {
  // A failed start ends the run; the start-up reports it once demo_run returns.
  if (!music.start()) return MusicStart::failed;
  const bool heard = wait_for_music_start(music.position, clock_ms, timeout_ms);
  if (!heard)
    std::fputs("morvane: the music did not start playing; the show goes on in silence\n", stderr);
  // The clock is read after the wait, so show time 0 is the moment the music was first heard, or
  // the moment the wait gave up. `heard` decides whether the clock follows the music.
  show_clock_start(clock, clock_ms(), 0, heard);
  set_elapsed_ms(0);
  return heard ? MusicStart::playing : MusicStart::silent;
}

void advance_show_clock(ShowClock& clock, const MusicInterface& music, uint32_t now_ms) {
  uint32_t position = 0;
  MusicHeard heard = MusicHeard::playing;
  const char* lost = nullptr;
  // Once the clock no longer follows the music, the music is not asked again: the tick gets
  // position 0 and "playing".
  if (clock.following) {
    position = music.position();
    lost = music.lost();
    heard = lost != nullptr ? MusicHeard::lost
                            : (music.ended() ? MusicHeard::ended : MusicHeard::playing);
  }
  const ShowClockEvent event = show_clock_tick(clock, now_ms, position, heard);
  if (event == ShowClockEvent::music_lost || event == ShowClockEvent::music_silent) {
    std::fprintf(stderr, "morvane: the sound stopped (%s); the show goes on in silence\n",
                 event == ShowClockEvent::music_lost ? lost : "nothing of the music was heard for a second");
    music.silence();
  }
  set_elapsed_ms(show_clock_ms(clock));
}
