#include "platform/win32/win32_platform.h"

namespace {
bool mode_changed = false;
}

bool enter_display_mode(int width, int height) {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmBitsPerPel = 32;
  mode.dmDisplayFrequency = 60;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
  // CDS_FULLSCREEN: a temporary mode that the system also undoes when the
  // process ends without restoring it.
  if (ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_FULLSCREEN, nullptr) !=
      DISP_CHANGE_SUCCESSFUL) {
    return false;
  }
  mode_changed = true;
  return true;
}

void restore_display_mode() {
  if (!mode_changed) return;
  ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
  mode_changed = false;
}
