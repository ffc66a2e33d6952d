// Morvane on Windows: the setup dialog, then the show.
#include <windows.h>

#include "app/music.h"
#include "app/start_up.h"
#include "platform/win32/win32_platform.h"
#include "runtime/demo_state.h"

namespace {

// Wraps the global demo's member demo_run as a free function, the form the start-up steps hold.
void run_demo() { demo.demo_run(); }

void show_message_box(const char* text, const char* caption) { win32_message_box(nullptr, text, caption); }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const StartUpSteps steps{music_version, music_configure, show_message_box, run_win32_setup_dialog,
                           run_demo};
  // WinMain's result, the process exit code, is run_start_up's.
  return run_start_up(steps);
}
