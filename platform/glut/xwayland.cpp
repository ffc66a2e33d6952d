/*
 * Tells whether the X server is Xwayland by checking three signs, cheapest first. A non-empty
 * Wayland display name answers without touching the server, then the XWAYLAND extension is asked
 * for, then the RandR output names are scanned. default_x_server_is_xwayland opens its own
 * connection for the check and closes it afterwards; with no connection, only the environment
 * counts.
 */
#include "platform/glut/xwayland.h"

#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>

namespace {

bool has_xwayland_extension(Display* display) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) != 0;
}

// Xwayland names each of its outputs after itself (XWAYLAND0, XWAYLAND1, ...),
// a name no other X server's driver gives an output.
bool has_xwayland_output(Display* display) {
  int event = 0, error = 0;
  if (!XRRQueryExtension(display, &event, &error)) return false;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (resources == nullptr) return false;
  bool found = false;
  for (int i = 0; i < resources->noutput && !found; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    if (output == nullptr) continue;
    // Compares only the first 8 bytes, so any XWAYLAND<n> matches; the loop stops after the first
    // match, whose info is already freed.
    found = std::strncmp(output->name, "XWAYLAND", 8) == 0;
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(resources);
  return found;
}

}  // namespace

bool x_server_is_xwayland(Display* display, const char* wayland_display) {
  if (wayland_display != nullptr && *wayland_display != '\0') return true;
  if (display == nullptr) return false;
  return has_xwayland_extension(display) || has_xwayland_output(display);
}

bool default_x_server_is_xwayland() {
  Display* display = XOpenDisplay(nullptr);
  const bool xwayland = x_server_is_xwayland(display, std::getenv("WAYLAND_DISPLAY"));
  if (display != nullptr) XCloseDisplay(display);
  return xwayland;
}
