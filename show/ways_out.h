#pragma once
// The ways out of a running show, the same on every platform: what the quit
// path does in which order, and how long a sound device that stops answering
// may hold it. A platform hands in only its own system calls (QuitSteps) and
// calls leave_show from every way out it has: a quit key, the window's close
// box, a termination request (a signal, a console's close).
//
//   const QuitSteps steps{stop_music, restore_screen, free_gl};
//   void on_key(unsigned char key) { if (is_quit_key(key)) leave_show(steps, 0); }
//   void on_close() { if (!leaving_show()) leave_show(steps, 0); }
#include <cstdint>

struct QuitSteps {
  // Stops the music and closes the sound device. Runs on a thread of its own
  // (the sound library allows its close from any one thread at a time) and may
  // never return: a device that stopped answering can hold its close for ever.
  void (*stop_sound)();
  // Leaves game mode (or puts the desktop's display mode back) and shows the
  // cursor again; on the thread that called leave_show, the display's own.
  void (*restore_display)();
  // Frees what the show made in the GL context, the display already restored.
  void (*release)();
};

// How long the sound device is given to close before the process ends
// without waiting for it.
constexpr uint32_t quit_grace_ms = 2000;
// For a platform whose sound's close returns at once and which has no threads
// to wait on (the page: Web Audio closes in the background): stop_sound runs
// in line, on the calling thread.
constexpr uint32_t quit_in_line = 0;

// The quit path: stop_sound, waited for at most grace_ms; restore_display;
// then release and std::exit(exit_code) (exit handlers run), or, when the
// sound device still has not closed, std::_Exit(exit_code) at once: the
// display is back either way. Never returns.
[[noreturn]] void leave_show(const QuitSteps& steps, int exit_code,
                             uint32_t grace_ms = quit_grace_ms);

// True once leave_show has begun: a platform whose display, being restored,
// sends a close request of its own (leaving game mode destroys its window)
// must not leave a second time.
bool leaving_show();
