#pragma once
// How much larger the desktop draws everything than at 96 dpi: the scale the
// setup dialog is laid out at, so that it reads at the size of the desktop's
// own windows on a high-density screen (2 on a 4K laptop at 200 %).
//
// Read from what desktops set: the X resource Xft.dpi (192 at scale 2; GNOME,
// KDE and Xfce write it, `xrdb` reads it from ~/.Xresources) and GTK's
// GDK_SCALE (a whole number). The larger of Xft.dpi / 96 and GDK_SCALE wins,
// so a desktop that sets both (Xft.dpi 192 with GDK_SCALE=2) gets 2, not 4.
// Below 1 counts as 1 (the dialog's template is made for 96 dpi at least),
// above 4 as 4.
#include <string>

constexpr double min_desktop_scale = 1.0;
constexpr double max_desktop_scale = 4.0;

// The scale from the X server's resource string (RESOURCE_MANAGER, lines of
// "name:\tvalue") and GDK_SCALE's value; either may be null.
double desktop_scale_from(const char* resources, const char* gdk_scale);

// The scale of the display FLTK has open, from its resources as they are now
// and from GDK_SCALE in the environment. Opens the display.
double desktop_scale();
