#pragma once
// What the Windows platform's own files share: the program's instance, its
// icon, the display mode and the window behind a running setup dialog.
#include <windows.h>

#include "platform/platform.h"

// The module that holds the icon resource the dialog's icon control loads.
HINSTANCE program_instance();

// The first image of embedded icon group `group_asset` as an icon handle of
// size x size pixels; nullptr when the group does not read back.
HICON load_group_icon(int group_asset, int size);

// Gives the window's device context an RGBA, double-buffered pixel format
// with a depth buffer, and makes a GL context on it current. False when the
// system offers no such format or context.
bool make_window_gl_context(HDC dc);

// The window of a running setup dialog, nullptr for none.
HWND dialog_window_of(SetupDialogWindow* dialog);

// Game mode: the display switched to width x height, 32 bits, 60 Hz. False
// when the system refused the mode; the display is then unchanged.
bool enter_display_mode(int width, int height);
// Puts the desktop's own mode back; does nothing when none was set.
void restore_display_mode();
