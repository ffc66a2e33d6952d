#pragma once
// The Windows platform: the system's own dialog manager, message boxes, a
// Win32 window with a WGL context, the display mode and the clock.
#include <windows.h>

#include <cstdint>

#include "app/setup_dialog_handler.h"

// The program's instance: the module that holds the icon resource the
// dialog's icon control loads.
HINSTANCE program_instance();

// A message box with one OK button, owned by `owner` (nullptr: no owner).
void win32_message_box(HWND owner, const char* text, const char* caption);

// The icon image of group 101 made into an icon handle of the given size.
HICON load_program_icon(int size);

// Creates the setup dialog from template 102 (initialised during creation),
// centres it on the desktop, sets its class icon and shows it. Returns the
// dialog window, nullptr when the system refused the template.
HWND show_win32_setup_dialog(const SetupMusic& music);
// Runs the thread's message loop until the quit message; gives its code.
int run_message_loop();
// Both of the above: what the start-up calls.
int run_win32_setup_dialog();

// Game mode: the display switched to width x height, 32 bits, 60 Hz. False
// when the system refused the mode; the display is then unchanged.
bool enter_display_mode(int width, int height);
// Puts the desktop's own mode back; does nothing when none was set.
void restore_display_mode();
