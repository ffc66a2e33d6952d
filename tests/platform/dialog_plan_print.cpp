// morvane-dialog-plan: prints where the program's setup dialog puts each of its
// controls, from the program's own template reader, font, layout and the
// desktop's scale, so that the scripts that drive the dialog click where the
// program draws. Needs the X display the dialog will open on (the font's
// measure and the desktop's scale come from there).
//
// Output, one record a line, fields separated by tabs:
//   caption <text>
//   scale   <factor>                     the desktop's scale the dialog is drawn at
//   size    <width> <height>             the client area in pixels
//   units   <base x> <base y>            the font's dialog units (as at scale 1)
//   control <index> <id> <kind> <x> <y> <width> <height> <text>
// in template order; an icon control's text is its icon group's id, a combo
// box's rectangle is its closed field.
#include <cstdio>
#include <string>

#include "assets/asset_lookup.h"
#include "assets/dialog_layout.h"
#include "assets/dialog_template.h"
#include "platform/fltk/desktop_scale.h"
#include "platform/fltk/dialog_font.h"
#include "platform/fltk/setup_dialog.h"

int main() {
  const AssetBytes bytes = find_asset(asset_setup_dialog, AssetKind::dialog);
  const auto dialog = read_dialog_template(bytes.data, bytes.size);
  const auto icon = load_icon_group(asset_icon_group);
  if (!dialog || !icon) {
    std::fputs("morvane-dialog-plan: the embedded template or icon does not read back\n", stderr);
    return 1;
  }
  // The same font and units as the dialog (platform/fltk/setup_dialog.cpp).
  const DialogFont font = load_dialog_font(dialog->typeface.empty() ? "Arial" : dialog->typeface,
                                           dialog->point_size != 0 ? dialog->point_size : 8);
  const DialogUnits units = measure_dialog_units(font);
  const double scale = desktop_scale();
  const DialogPlan plan = scale_plan(plan_dialog(*dialog, units, icon->width, icon->height), scale);
  std::printf("caption\t%s\n", plan.caption.c_str());
  std::printf("scale\t%g\n", scale);
  std::printf("size\t%d\t%d\n", plan.width, plan.height);
  std::printf("units\t%d\t%d\n", units.base_x, units.base_y);
  for (size_t i = 0; i < plan.widgets.size(); ++i) {
    const WidgetPlan& w = plan.widgets[i];
    const std::string text = w.kind == WidgetKind::icon ? std::to_string(w.icon_id) : w.text;
    std::printf("control\t%zu\t%d\t%s\t%d\t%d\t%d\t%d\t%s\n", i, w.id, widget_kind_name(w.kind), w.rect.x,
                w.rect.y, w.rect.w, w.rect.h, text.c_str());
  }
  return 0;
}
