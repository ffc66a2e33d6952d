/*
 * Turns a dialog template into WidgetPlans in pixels: coordinates are scaled by the font's dialog
 * units, and each control's class and style bits pick a widget kind. plan_dialog walks the
 * controls in template order, so the widgets keep that order. scale_plan then enlarges a finished
 * plan edge by edge for a scaled desktop.
 */
#include "assets/dialog_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// a × b / c, rounded half away from zero, in 64 bits.
int scale_rounded(int a, int b, int c) {
  // Kept in 64 bits, since an int coordinate times an int base may not fit in an int.
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  // Negative values are rounded on their magnitude, so -0.5 goes to -1. For example, x 6, base 7,
  // c 4 gives (42 + 2) / 4 = 11. c must not be 0; the callers pass 4, 8 or 72.
  const long long q = product >= 0 ? (product + half) / c : -((-product + half) / c);
  return static_cast<int>(q);
}

constexpr int combo_field_padding = 8;

WidgetPlan plan_control(const DialogControl& c, DialogUnits units, int icon_width,
                        int icon_height) {
  namespace s = dialog_style;
  WidgetPlan w;
  w.id = c.id;
  // An ordinal text leaves the widget text empty; the icon case below reads the ordinal instead.
  w.text = c.text.is_ordinal ? std::string() : c.text.name;
  // Width and height are converted from cx and cy on their own, not from the converted far edges.
  w.rect = {dialog_x_to_pixels(c.x, units), dialog_y_to_pixels(c.y, units),
            dialog_x_to_pixels(c.cx, units), dialog_y_to_pixels(c.cy, units)};
  w.tab_stop = (c.style & s::tab_stop) != 0;
  w.starts_group = (c.style & s::group) != 0;

  if (c.is(ControlClass::button)) {
    // Only the kind bits select the widget; any button kind not listed stays unsupported.
    switch (c.style & s::button_kind_mask) {
      case s::push_button:
        w.kind = WidgetKind::push_button;
        break;
      case s::default_push_button:
        w.kind = WidgetKind::default_push_button;
        break;
      case s::check_box:
      case s::auto_check_box:
        w.kind = WidgetKind::check_box;
        break;
      case s::radio_button:
      case s::auto_radio_button:
        w.kind = WidgetKind::radio_button;
        break;
      default:
        break;
    }
  } else if (c.is(ControlClass::combo_box)) {
    const uint32_t combo = c.style & s::combo_kind_mask;
    if (combo == s::combo_drop_down || combo == s::combo_drop_down_list) {
      w.kind = WidgetKind::combo_box;
      // The list rectangle keeps the template's full height. Only the closed field is cut to one
      // character height plus padding: base_y 16 gives at most 24 pixels, and a shorter template
      // height stays.
      w.list_rect = w.rect;
      w.rect.h = std::min(w.rect.h, units.base_y + combo_field_padding);
    }
  } else if (c.is(ControlClass::static_control)) {
    switch (c.style & s::static_kind_mask) {
      case s::static_left:
        w.kind = WidgetKind::text_label;
        w.align = TextAlign::left;
        break;
      case s::static_center:
        w.kind = WidgetKind::text_label;
        w.align = TextAlign::center;
        break;
      case s::static_right:
        w.kind = WidgetKind::text_label;
        w.align = TextAlign::right;
        break;
      case s::static_icon:
        // An icon control named by a string rather than an ordinal stays unsupported, at the
        // template's rectangle.
        if (c.text.is_ordinal) {
          w.kind = WidgetKind::icon;
          w.icon_id = c.text.ordinal;
          // The icon's own size replaces the template's, while the position stays where the
          // template put it.
          w.rect.w = icon_width;
          w.rect.h = icon_height;
        }
        break;
      default:
        break;
    }
    // Both flags are read for every static control, whatever its kind bits.
    w.centered_vertically = (c.style & s::static_center_image) != 0;
    w.sunken = (c.style & s::static_sunken) != 0;
  }
  return w;
}

}  // namespace

const char* widget_kind_name(WidgetKind kind) {
  switch (kind) {
    case WidgetKind::push_button:
      return "push_button";
    case WidgetKind::default_push_button:
      return "default_push_button";
    case WidgetKind::radio_button:
      return "radio_button";
    case WidgetKind::check_box:
      return "check_box";
    case WidgetKind::combo_box:
      return "combo_box";
    case WidgetKind::text_label:
      return "text_label";
    case WidgetKind::icon:
      return "icon";
    case WidgetKind::unsupported:
      return "unsupported";
  }
  return "unsupported";
}

int dialog_x_to_pixels(int x, DialogUnits units) { return scale_rounded(x, units.base_x, 4); }
int dialog_y_to_pixels(int y, DialogUnits units) { return scale_rounded(y, units.base_y, 8); }

int font_pixel_size(int points) { return scale_rounded(points, 96, 72); }

// Rounded in integer steps: an alphabet 364 pixels wide gives 364 / 26 = 14, then (14 + 1) / 2 =
// 7.
int average_char_width(int width_of_alphabet) { return (width_of_alphabet / 26 + 1) / 2; }

DialogPlan plan_dialog(const DialogTemplate& dialog, DialogUnits units, int icon_width,
                       int icon_height) {
  DialogPlan plan;
  plan.caption = dialog.caption;
  plan.width = dialog_x_to_pixels(dialog.cx, units);
  plan.height = dialog_y_to_pixels(dialog.cy, units);
  plan.widgets.reserve(dialog.controls.size());
  for (const DialogControl& c : dialog.controls) {
    plan.widgets.push_back(plan_control(c, units, icon_width, icon_height));
  }
  return plan;
}

int scale_pixels(int pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

namespace {

PixelRect scale_rect(const PixelRect& r, double scale) {
  const int left = scale_pixels(r.x, scale);
  const int top = scale_pixels(r.y, scale);
  // Width and height are the scaled far edges minus the scaled near edges, so rectangles sharing
  // an edge keep sharing it. For example, x 3 and w 5 at scale 1.5 give left 5 (4.5 rounded) and
  // right 12, so w is 7, not the 8 that scaling 5 alone would give.
  return {left, top, scale_pixels(r.x + r.w, scale) - left, scale_pixels(r.y + r.h, scale) - top};
}

}  // namespace

DialogPlan scale_plan(const DialogPlan& plan, double scale) {
  DialogPlan scaled = plan;
  scaled.width = scale_pixels(plan.width, scale);
  scaled.height = scale_pixels(plan.height, scale);
  for (WidgetPlan& w : scaled.widgets) {
    w.rect = scale_rect(w.rect, scale);
    // Scaled for every widget; a list_rect left at zeros stays zero.
    w.list_rect = scale_rect(w.list_rect, scale);
  }
  return scaled;
}

ScreenPoint centre_on_desktop(int desktop_width, int desktop_height, int width, int height) {
  // A window larger than the desktop gets a negative position: a desktop 1024 wide and a window
  // 1100 wide give x = -38.
  return {(desktop_width - width) / 2, (desktop_height - height) / 2};
}
