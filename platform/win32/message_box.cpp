#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/win32_platform.h"

void platform_message_box(const char* text, const char* caption, SetupDialogWindow* owner) {
  // Owned by the dialog: modal to it, in front of it.
  MessageBoxA(dialog_window_of(owner), text, caption, MB_OK);
}

void platform_fatal(const char* what) {
  const std::string line = std::string("morvane: ") + what;
  // A GUI program has no console: the box is what the viewer sees; stderr
  // serves a console that started it (and the tests).
  std::fprintf(stderr, "%s\n", line.c_str());
  MessageBoxA(nullptr, line.c_str(), "Morvane", MB_OK | MB_ICONERROR);
  std::exit(1);
}
