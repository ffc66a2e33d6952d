// The embedded dialog template laid out in pixels, without a window system.
#include "assets/dialog_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "assets/asset_lookup.h"

namespace {

// Reads the setup dialog from the embedded assets. If it does not read back, the failure is
// recorded and an empty DialogTemplate is returned, so the calling test keeps running and reports
// its own mismatches.
DialogTemplate embedded_template() {
  const AssetBytes bytes = find_asset(asset_setup_dialog, AssetKind::dialog);
  auto dialog = read_dialog_template(bytes.data, bytes.size);
  if (!dialog) ADD_FAILURE() << "the embedded template does not read back";
  return dialog.value_or(DialogTemplate{});
}

// Each row holds dialog units, one base used for both axes, and the expected pixels. The halves in
// the notes decide the rounding: truncation would turn 259.5 into 259, and rounding half to even
// would turn 266.5 into 266. Only rounding away from zero passes every row.
TEST(DialogUnitConversion, RoundsHalfAwayFromZero) {
  struct Row {
    int units, base, expected_x, expected_y;
  };
  // x: units × base / 4, y: units × base / 8.
  const Row rows[] = {
      {173, 6, 260, 130},                   // 259.5 -> 260; 129.75 -> 130
      {82, 13, 267, 133},                   // 266.5 -> 267; 133.25 -> 133
      {28, 13, 91, 46},                     // 45.5 -> 46
      {7, 6, 11, 5},                        // 10.5 -> 11; 5.25 -> 5
      {0, 6, 0, 0},       {-3, 6, -5, -2},  // -4.5 -> -5; -2.25 -> -2
      {-4, 13, -13, -7},                    // -6.5 -> -7
  };
  // The same base goes into both members, so each row checks the divisor each axis uses, 4 for x
  // and 8 for y, not which member it reads.
  for (const Row& r : rows) {
    EXPECT_EQ(dialog_x_to_pixels(r.units, {r.base, r.base}), r.expected_x)
        << r.units << " " << r.base;
    EXPECT_EQ(dialog_y_to_pixels(r.units, {r.base, r.base}), r.expected_y)
        << r.units << " " << r.base;
  }
}

// The sizes follow points × 4 / 3 rounded to nearest: 8 gives 10.67 and so 11, 9 gives exactly 12,
// and 10 gives 13.33 and so 13.
TEST(DialogUnitConversion, FontSizeAndAverageWidthFollowTheWindowSystemsRules) {
  EXPECT_EQ(font_pixel_size(8), 11);  // 10.67
  EXPECT_EQ(font_pixel_size(9), 12);
  EXPECT_EQ(font_pixel_size(10), 13);  // 13.33
  // (width / 26 + 1) / 2: the 52 letters' width averaged, rounded.
  EXPECT_EQ(average_char_width(286), 6);  // 11 / 2 rounded up
  // 285 / 26 truncates to 10 where 286 / 26 is 11, so one pixel less of total width drops the
  // average from 6 to 5. Both divisions are integer.
  EXPECT_EQ(average_char_width(285), 5);  // 10 -> (10 + 1) / 2
  EXPECT_EQ(average_char_width(312), 6);  // 12 -> (12 + 1) / 2
  EXPECT_EQ(average_char_width(338), 7);  // 13 -> 7
}

struct ExpectedWidget {
  WidgetKind kind;
  int32_t id;
  const char* text;
  PixelRect rect;
};

// The 32, 32 arguments give the icon's pixel size. The window comes from the template's 173 × 82
// units: 173 × 6 / 4 = 259.5 rounds to 260, and 82 × 13 / 8 = 133.25 rounds to 133.
TEST(SetupDialogPlan, EveryControlAtItsPlaceWithLiberationSansUnits) {
  // Liberation Sans at 11 pixels: 6 × 13 pixels per character.
  const DialogPlan plan = plan_dialog(embedded_template(), {6, 13}, 32, 32);
  EXPECT_EQ(plan.caption, "Morvane");
  EXPECT_EQ(plan.width, 260);
  EXPECT_EQ(plan.height, 133);
  // Rows are in the template's control order. Each rect is the template's units converted and
  // rounded: the default button's 115, 61, 51, 14 units give 172.5, 99.125, 76.5 and 22.75, hence
  // 173, 99, 77, 23.
  const ExpectedWidget expected[] = {
      {WidgetKind::default_push_button, 1, "MORVANE", {173, 99, 77, 23}},
      {WidgetKind::radio_button, 1003, "  640 x 480", {170, 10, 80, 16}},
      {WidgetKind::radio_button, 1004, "  800 x 600", {170, 28, 80, 16}},
      {WidgetKind::radio_button, 1005, "1024 x 768", {170, 46, 80, 16}},
      {WidgetKind::check_box, 1002, "Fullscreen", {171, 68, 78, 16}},
      // The closed field is the character height plus 8.
      {WidgetKind::combo_box, 1007, "", {11, 34, 146, 21}},
      {WidgetKind::push_button, 2, "Cancel", {80, 99, 77, 23}},
      {WidgetKind::text_label, -1, "Sound Device", {11, 10, 146, 20}},
      // The icon keeps its own 32 × 32 pixels.
      {WidgetKind::icon, -1, "", {11, 89, 32, 32}},
  };
  ASSERT_EQ(plan.widgets.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const WidgetPlan& w = plan.widgets[i];
    SCOPED_TRACE("control " + std::to_string(i + 1));
    EXPECT_EQ(w.kind, expected[i].kind);
    EXPECT_EQ(w.id, expected[i].id);
    EXPECT_EQ(w.text, expected[i].text);
    EXPECT_EQ(w.rect, expected[i].rect);
  }
  // The combo's 54 units of height go to the open list: 54 × 13 / 8 = 87.75 rounds to 88. The
  // closed field is 13 + 8 = 21.
  const WidgetPlan& combo = plan.widgets[5];
  EXPECT_EQ(combo.list_rect, (PixelRect{11, 34, 146, 88}));
  const WidgetPlan& label = plan.widgets[7];
  EXPECT_EQ(label.align, TextAlign::center);
  EXPECT_TRUE(label.centered_vertically);
  EXPECT_TRUE(label.sunken);
  EXPECT_TRUE(label.starts_group);
  EXPECT_EQ(plan.widgets[8].icon_id, 101);
  // Tab stops as in the template: the buttons, the check box and the list.
  const bool tab_stops[] = {true, false, false, false, true, true, true, false, false};
  for (size_t i = 0; i < std::size(tab_stops); ++i)
    EXPECT_EQ(plan.widgets[i].tab_stop, tab_stops[i]) << i;
}

TEST(SetupDialogPlan, OtherUnitsScaleEveryControl) {
  // A wider, taller font moves and grows everything by its own units.
  const DialogPlan plan = plan_dialog(embedded_template(), {7, 16}, 32, 32);
  EXPECT_EQ(plan.width, 303);   // 173 × 7 / 4 = 302.75
  EXPECT_EQ(plan.height, 164);  // 82 × 16 / 8
  ASSERT_EQ(plan.widgets.size(), 9u);
  EXPECT_EQ(plan.widgets[0].rect, (PixelRect{201, 122, 89, 28}));  // 201.25, 122, 89.25, 28
  EXPECT_EQ(plan.widgets[5].rect, (PixelRect{12, 42, 170, 24}));   // field: 16 + 8
  // Only the icon's position follows the units, 7 × 7 / 4 = 12.25 and 55 × 16 / 8 = 110. Its size
  // stays at the 32, 32 passed in.
  EXPECT_EQ(plan.widgets[8].rect, (PixelRect{12, 110, 32, 32}));
}

TEST(SetupDialogPlan, UnknownControlsAreMarkedUnsupported) {
  DialogTemplate dialog;
  DialogControl edit;
  edit.window_class = {true, true, static_cast<uint16_t>(ControlClass::edit), ""};
  DialogControl named;
  named.window_class = {true, false, 0, "SysListView32"};
  DialogControl bitmap;  // a static showing a bitmap
  bitmap.window_class = {true, true, static_cast<uint16_t>(ControlClass::static_control), ""};
  // This static has the same class as the template's icon and label statics. Its style is what is
  // expected to make it come out unsupported.
  bitmap.style = 0xE;
  dialog.controls = {edit, named, bitmap};
  const DialogPlan plan = plan_dialog(dialog, {6, 13}, 32, 32);
  ASSERT_EQ(plan.widgets.size(), 3u);
  for (const WidgetPlan& w : plan.widgets) EXPECT_EQ(w.kind, WidgetKind::unsupported);
}

TEST(CentreOnDesktop, IntegerDivisionTruncatingTowardZero) {
  struct Row {
    int desktop_w, desktop_h, w, h;
    ScreenPoint expected;
  };
  const Row rows[] = {
      {1280, 1024, 260, 133, {510, 445}},  // 891 / 2 = 445
      {1024, 768, 261, 134, {381, 317}},   // 763 / 2 = 381
      {640, 480, 640, 480, {0, 0}},
      {200, 100, 261, 133, {-30, -16}},  // -61 / 2 = -30, -33 / 2 = -16
  };
  for (const Row& r : rows) {
    EXPECT_EQ(centre_on_desktop(r.desktop_w, r.desktop_h, r.w, r.h), r.expected)
        << r.desktop_w << "x" << r.desktop_h << " " << r.w << "x" << r.h;
  }
}

}  // namespace

namespace {

// At a desktop scale the plan keeps the template's layout, drawn larger:
// every rectangle's edges and the window's size multiplied and rounded.
TEST(ScalePlan, EveryEdgeTimesTheScaleRounded) {
  const DialogPlan plan = plan_dialog(embedded_template(), {6, 13}, 32, 32);
  for (double scale : {1.0, 2.0, 1.5, 1.25, 3.0}) {
    SCOPED_TRACE(scale);
    const DialogPlan scaled = scale_plan(plan, scale);
    EXPECT_EQ(scaled.caption, plan.caption);
    EXPECT_EQ(scaled.width, static_cast<int>(std::lround(plan.width * scale)));
    EXPECT_EQ(scaled.height, static_cast<int>(std::lround(plan.height * scale)));
    ASSERT_EQ(scaled.widgets.size(), plan.widgets.size());
    for (size_t i = 0; i < plan.widgets.size(); ++i) {
      const PixelRect& a = plan.widgets[i].rect;
      const PixelRect& b = scaled.widgets[i].rect;
      SCOPED_TRACE(i);
      EXPECT_EQ(b.x, std::lround(a.x * scale));
      EXPECT_EQ(b.y, std::lround(a.y * scale));
      // Right and bottom edges are rounded on their own, so a size can differ from size × scale
      // rounded. At 1.5 the default button's x of 173 becomes 260 (from 259.5) and its right edge
      // of 250 becomes 375. That is a width of 115, where 77 × 1.5 = 115.5 would round to 116.
      EXPECT_EQ(b.x + b.w, std::lround((a.x + a.w) * scale));
      EXPECT_EQ(b.y + b.h, std::lround((a.y + a.h) * scale));
      EXPECT_EQ(scaled.widgets[i].kind, plan.widgets[i].kind);
      EXPECT_EQ(scaled.widgets[i].text, plan.widgets[i].text);
    }
  }
}

TEST(ScalePlan, AtTwoTheDialogIsTwiceAsLargeToThePixel) {
  const DialogPlan plan = plan_dialog(embedded_template(), {6, 13}, 32, 32);
  const DialogPlan twice = scale_plan(plan, 2.0);
  EXPECT_EQ(twice.width, 520);
  EXPECT_EQ(twice.height, 266);
  for (size_t i = 0; i < plan.widgets.size(); ++i) {
    const PixelRect& a = plan.widgets[i].rect;
    // At 2 every product is whole, so nothing is rounded and each rect and each list_rect is
    // exactly doubled.
    EXPECT_EQ(twice.widgets[i].rect, (PixelRect{2 * a.x, 2 * a.y, 2 * a.w, 2 * a.h})) << i;
    const PixelRect& l = plan.widgets[i].list_rect;
    EXPECT_EQ(twice.widgets[i].list_rect, (PixelRect{2 * l.x, 2 * l.y, 2 * l.w, 2 * l.h})) << i;
  }
  // The OK button (115, 61 du; 51 x 14 du) at 2: 346, 198, 154 x 46.
  EXPECT_EQ(twice.widgets[0].rect, (PixelRect{346, 198, 154, 46}));
}

}  // namespace
