#include "platform/win32/win32_platform.h"

void win32_message_box(HWND owner, const char* text, const char* caption) {
  // Modal to its owner: the dialog's controls wait until the box is closed.
  MessageBoxA(owner, text, caption, MB_OK);
}
