#include "platform/fltk/desktop_scale.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The value of resource `name` in a resource string, or nothing.
bool find_resource(const char* resources, const char* name, std::string* value) {
  const size_t length = std::strlen(name);
  for (const char* line = resources; line != nullptr && *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    const size_t line_length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
    if (line_length > length && std::strncmp(line, name, length) == 0 && line[length] == ':') {
      value->assign(line + length + 1, line_length - length - 1);
      return true;
    }
    line = end != nullptr ? end + 1 : nullptr;
  }
  return false;
}

// A positive number filling the whole text (blanks around it allowed), or 0.
double positive_number(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  if (end == start) return 0;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0' && value > 0 ? value : 0;
}

}  // namespace

double desktop_scale_from(const char* resources, const char* gdk_scale) {
  double scale = min_desktop_scale;
  std::string dpi;
  if (find_resource(resources, "Xft.dpi", &dpi)) scale = std::max(scale, positive_number(dpi) / 96);
  if (gdk_scale != nullptr) {
    const double whole = positive_number(gdk_scale);
    if (whole == static_cast<int>(whole)) scale = std::max(scale, whole);
  }
  return std::min(scale, max_desktop_scale);
}

double desktop_scale() {
  fl_open_display();
  // The root window's property as it is now (Xlib's copy is the one read when
  // the display was opened).
  std::string resources;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), XA_RESOURCE_MANAGER, 0,
                         1 << 20, False, XA_STRING, &type, &format, &items, &left,
                         &data) == Success &&
      data != nullptr) {
    if (type == XA_STRING && format == 8) resources.assign(reinterpret_cast<char*>(data), items);
    XFree(data);
  }
  return desktop_scale_from(resources.c_str(), std::getenv("GDK_SCALE"));
}
