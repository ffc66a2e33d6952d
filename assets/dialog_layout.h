#pragma once
// From the setup dialog's template to a plan of widgets in pixels, with no
// window system involved: which widget each control becomes, its text and its
// rectangle. Every platform that draws the dialog itself builds exactly this
// plan: the FLTK dialog on X11 (platform/fltk/) and the page's HTML dialog
// (platform/web/), each with the units its own text measurement gives.
//
// Dialog units come from the template's font: one horizontal unit is a quarter
// of the font's average character width, one vertical unit an eighth of its
// character height, and a coordinate becomes pixels as coordinate × base / 4
// (or / 8), rounded half away from zero.
#include <cstdint>
#include <string>
#include <vector>

#include "assets/dialog_template.h"

// The font's average character width and character height, in pixels.
struct DialogUnits {
  int base_x = 0;
  int base_y = 0;
};

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

int dialog_x_to_pixels(int x, DialogUnits units);
int dialog_y_to_pixels(int y, DialogUnits units);

// The font's height in pixels for a size in points on a 96-dpi screen,
// rounded half away from zero (8 points give 11 pixels).
int font_pixel_size(int points);

// The average character width as the window system measures it: the width of
// the 52 letters A-Z a-z in pixels, averaged and rounded.
int average_char_width(int width_of_alphabet);

// The letters whose width gives the average character width.
inline constexpr const char* dialog_unit_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

enum class WidgetKind {
  push_button,
  default_push_button,
  radio_button,
  check_box,
  combo_box,  // an edit field with a drop-down list
  text_label,
  icon,
  unsupported,  // a control the setup dialog does not use
};

// The kind's name in lower_snake_case ("push_button", "combo_box", ...), as the
// tools print it and the page's dialog builds it.
const char* widget_kind_name(WidgetKind kind);

enum class TextAlign { left, center, right };

struct WidgetPlan {
  WidgetKind kind = WidgetKind::unsupported;
  int32_t id = 0;
  std::string text;
  uint16_t icon_id = 0;  // the icon group an icon control shows
  PixelRect rect;        // for a combo box: its closed edit field
  PixelRect list_rect;   // for a combo box: the field and the dropped-down list
  TextAlign align = TextAlign::left;
  bool centered_vertically = false;
  bool sunken = false;
  bool tab_stop = false;
  bool starts_group = false;
};

struct DialogPlan {
  std::string caption;
  int width = 0;  // client area in pixels
  int height = 0;
  std::vector<WidgetPlan> widgets;  // in template order, which is the tab order
};

// Lays the template out with the given units. An icon control takes the size
// of its icon (icon_width × icon_height) at the control's place; a drop-down
// combo box's closed field is one character height plus 8 pixels of border
// and padding, as the window system sizes it from the font.
DialogPlan plan_dialog(const DialogTemplate& dialog, DialogUnits units, int icon_width,
                       int icon_height);

// The plan drawn `scale` times as large (a desktop at 192 dpi: 2): every
// rectangle's edges and the window's size multiplied and rounded half away
// from zero, so that controls that meet at 1 meet at any scale. 1 gives the
// plan as it is.
DialogPlan scale_plan(const DialogPlan& plan, double scale);

// A length in pixels at `scale`, rounded as scale_plan rounds.
int scale_pixels(int pixels, double scale);

// Where a window of the given size goes to be centred on the desktop: integer
// division truncating toward zero.
struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};
ScreenPoint centre_on_desktop(int desktop_width, int desktop_height, int width, int height);
