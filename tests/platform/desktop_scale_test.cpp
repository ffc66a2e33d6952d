// The desktop's scale from the X resources and GDK_SCALE, and the dialog
// reading it from the X server as it is when the dialog opens.
#include "platform/fltk/desktop_scale.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(DesktopScale, FromXftDpiAndGdkScale) {
  struct Row {
    const char* resources;
    const char* gdk_scale;
    double expected;
  };
  const Row rows[] = {
      {nullptr, nullptr, 1.0},
      {"", nullptr, 1.0},
      {"Xft.dpi:\t96\n", nullptr, 1.0},
      {"Xft.dpi:\t192\n", nullptr, 2.0},
      {"Xft.dpi:\t144", nullptr, 1.5},
      {"Xft.dpi: 120 \n", nullptr, 1.25},
      // Among other resources, in any place.
      {"Xcursor.size:\t48\nXft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", nullptr, 2.0},
      // A desktop at scale 2 that sets both: 2, not 4.
      {"Xft.dpi:\t192\n", "2", 2.0},
      {"Xft.dpi:\t96\n", "2", 2.0},
      {nullptr, "2", 2.0},
      {nullptr, "3", 3.0},
      // GDK_SCALE is a whole number; anything else is not read.
      {nullptr, "1.5", 1.0},
      {nullptr, "two", 1.0},
      {nullptr, "0", 1.0},
      {nullptr, "-2", 1.0},
      // Below 96 dpi counts as 96, far above as scale 4.
      {"Xft.dpi:\t72\n", nullptr, 1.0},
      {"Xft.dpi:\t960\n", nullptr, 4.0},
      {nullptr, "8", 4.0},
      // Not the resource, or no number.
      {"Xft.dpix:\t192\n", nullptr, 1.0},
      {"MyXft.dpi:\t192\n", nullptr, 1.0},
      {"Xft.dpi:\tlarge\n", nullptr, 1.0},
      {"Xft.dpi:\t192dpi\n", nullptr, 1.0},
      {"Xft.dpi:\n", nullptr, 1.0},
  };
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(desktop_scale_from(row.resources, row.gdk_scale), row.expected)
        << (row.resources ? row.resources : "(none)") << " / "
        << (row.gdk_scale ? row.gdk_scale : "(none)");
  }
}

// Sets the root window's resources for a test and puts back what was there.
class RootResources {
 public:
  explicit RootResources(const std::string& resources) {
    fl_open_display();
    root_ = RootWindow(fl_display, fl_screen);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(fl_display, root_, XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING,
                           &type, &format, &items, &left, &data) == Success &&
        data != nullptr) {
      if (type == XA_STRING && format == 8) saved_.emplace(reinterpret_cast<char*>(data), items);
      XFree(data);
    }
    set(resources);
  }
  ~RootResources() {
    if (saved_) {
      set(*saved_);
    } else {
      XDeleteProperty(fl_display, root_, XA_RESOURCE_MANAGER);
      XSync(fl_display, False);
    }
  }

 private:
  void set(const std::string& resources) {
    XChangeProperty(fl_display, root_, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(fl_display, False);
  }
  Window root_ = 0;
  std::optional<std::string> saved_;
};

TEST(DesktopScale, ReadsTheXServersResourcesAsTheyAreNow) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  unsetenv("GDK_SCALE");
  {
    RootResources hidpi("Xft.antialias:\t1\nXft.dpi:\t192\n");
    EXPECT_DOUBLE_EQ(desktop_scale(), 2.0);
  }
  {
    RootResources plain("Xft.dpi:\t96\n");
    EXPECT_DOUBLE_EQ(desktop_scale(), 1.0);
    setenv("GDK_SCALE", "2", 1);
    EXPECT_DOUBLE_EQ(desktop_scale(), 2.0);
    unsetenv("GDK_SCALE");
  }
}

}  // namespace
