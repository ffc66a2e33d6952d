#pragma once
// The window manager's full-screen state (_NET_WM_STATE_FULLSCREEN of the
// window-manager hints every current desktop follows): the window covers its
// monitor, above panels and docks, and the display mode stays as it is.
#include <X11/Xlib.h>

// Asks the window manager to put `window`, freshly mapped, into its full-screen
// state. The request is only heard for a window the manager already manages,
// so it is sent once the window is viewable (the manager has taken and mapped
// it), waiting at most `wait_ms`; a window that is not viewable by then (no
// window manager, or a slow one) is asked all the same. Returns at once after
// the request is sent; the window manager's answer comes as a new size.
void request_full_screen_state(Display* display, Window window, int wait_ms = 2000);
