#pragma once
// Whether the X server is Xwayland: an X server that is itself a client of a
// Wayland compositor. There the compositor decides what full screen means: a
// display mode set through X is only emulated (the compositor scales a window
// or refuses), and a game-mode window is an unmanaged window of the mode's
// size. The display therefore asks for full screen the one way every
// compositor handles: a window at the desktop's size in the window manager's
// full-screen state, the chosen size letterboxed into it.
#include <X11/Xlib.h>

// True when any of the three signs is there: the session names a Wayland
// display (`wayland_display`, the WAYLAND_DISPLAY of the environment, set and
// not empty), the server offers the XWAYLAND extension (Xwayland 23.1 on), or
// one of its RandR outputs is named XWAYLAND<n> (every Xwayland). `display`
// may be null: then only the environment counts.
bool x_server_is_xwayland(Display* display, const char* wayland_display);

// The same for the display the program would open (DISPLAY), on a connection
// of its own that is closed again.
bool default_x_server_is_xwayland();
