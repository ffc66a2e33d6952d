// The setup dialog's template as embedded, read back field by field, and the
// reader's handling of other and of broken templates.
#include "assets/dialog_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/asset_lookup.h"
#include "tools/resources/byte_writer.h"

namespace {

std::vector<unsigned char> embedded_bytes() {
  const AssetBytes a = find_asset(asset_setup_dialog, AssetKind::dialog);
  return {a.data, a.data + a.size};
}

NameOrOrdinal ordinal(uint16_t v) { return {true, true, v, ""}; }
NameOrOrdinal text(const char* s) { return {true, false, 0, s}; }
const NameOrOrdinal none{};

TEST(SetupDialogTemplate, HeaderReadsBackAsTheDialogIsDescribed) {
  const std::vector<unsigned char> bytes = embedded_bytes();
  ASSERT_EQ(bytes.size(), 494u);
  const auto d = read_dialog_template(bytes.data(), bytes.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->bytes_used, 494u);  // the last control ends the template exactly
  EXPECT_EQ(d->help_id, 0u);
  EXPECT_EQ(d->ex_style, 0u);
  // Pop-up with caption, system menu and modal frame, the template's font, not visible.
  EXPECT_EQ(d->style, 0x80C800C0u);
  EXPECT_EQ(d->style & dialog_style::visible, 0u);
  EXPECT_EQ(d->x, 0);
  EXPECT_EQ(d->y, 0);
  EXPECT_EQ(d->cx, 173);
  EXPECT_EQ(d->cy, 82);
  EXPECT_EQ(d->menu, none);
  EXPECT_EQ(d->window_class, none);
  EXPECT_EQ(d->caption, "Morvane");
  EXPECT_EQ(d->point_size, 8);
  EXPECT_EQ(d->weight, 400);  // normal
  EXPECT_EQ(d->italic, 0);
  EXPECT_EQ(d->charset, 1);  // default character set
  EXPECT_EQ(d->typeface, "Arial");
  EXPECT_EQ(d->controls.size(), 9u);
}

struct ExpectedControl {
  uint32_t ex_style, style;
  int16_t x, y, cx, cy;
  int32_t id;
  ControlClass cls;
  NameOrOrdinal text;
};

TEST(SetupDialogTemplate, NineControlsInTabOrder) {
  const std::vector<unsigned char> bytes = embedded_bytes();
  const auto d = read_dialog_template(bytes.data(), bytes.size());
  ASSERT_TRUE(d);
  using C = ControlClass;
  const ExpectedControl expected[] = {
      // visible child, tab stop, default push button
      {0, 0x50010001, 115, 61, 51, 14, 1, C::button, text("MORVANE")},
      // visible child, automatic radio button; no group, no tab stop
      {0, 0x50000009, 113, 6, 53, 10, 1003, C::button, text("  640 x 480")},
      {0, 0x50000009, 113, 17, 53, 10, 1004, C::button, text("  800 x 600")},
      {0, 0x50000009, 113, 28, 53, 10, 1005, C::button, text("1024 x 768")},
      // visible child, tab stop, automatic check box
      {0, 0x50010003, 114, 42, 52, 10, 1002, C::button, text("Fullscreen")},
      // transparent; visible child, tab stop, vertical scroll bar, drop-down, unsorted
      {0x20, 0x50210002, 7, 21, 97, 54, 1007, C::combo_box, none},
      // visible child, tab stop, push button
      {0, 0x50010000, 53, 61, 51, 14, 2, C::button, text("Cancel")},
      // visible child, group, centred both ways, sunken
      {0, 0x50021201, 7, 6, 97, 12, -1, C::static_control, text("Sound Device")},
      // visible child, icon: the ordinal of icon group 101
      {0, 0x50000003, 7, 55, 20, 20, -1, C::static_control, ordinal(101)},
  };
  ASSERT_EQ(d->controls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const DialogControl& c = d->controls[i];
    const ExpectedControl& e = expected[i];
    SCOPED_TRACE("control " + std::to_string(i + 1));
    EXPECT_EQ(c.help_id, 0u);
    EXPECT_EQ(c.ex_style, e.ex_style);
    EXPECT_EQ(c.style, e.style);
    EXPECT_EQ(c.x, e.x);
    EXPECT_EQ(c.y, e.y);
    EXPECT_EQ(c.cx, e.cx);
    EXPECT_EQ(c.cy, e.cy);
    EXPECT_EQ(c.id, e.id);
    EXPECT_TRUE(c.is(e.cls));
    EXPECT_EQ(c.text, e.text);
    EXPECT_EQ(c.creation_data_size, 0);
  }
}

TEST(SetupDialogTemplate, ControlsStartOnFourByteBoundaries) {
  // Each control record starts with its help id (0) and extended style; find
  // them by walking the known record sizes and check the padding is zero.
  const std::vector<unsigned char> bytes = embedded_bytes();
  // Header: 26 fixed bytes, menu 2, class 2, "Morvane" 16, font 6, "Arial" 12.
  size_t at = 64;
  const size_t text_bytes[] = {16, 24, 24, 22, 22, 2, 14, 26, 4};
  for (size_t i = 0; i < std::size(text_bytes); ++i) {
    ASSERT_EQ(at % 4, 0u) << i;
    const size_t end = at + 24 + 4 + text_bytes[i] + 2;
    const size_t next = (end + 3) & ~size_t{3};
    for (size_t p = end; p < next && p < bytes.size(); ++p) EXPECT_EQ(bytes[p], 0) << p;
    at = next;
  }
  EXPECT_EQ(at, 496u);  // the last record ends at 494 with no padding after it
  EXPECT_EQ(bytes.size(), 494u);
}

TEST(DialogTemplateReader, EveryTruncationIsRefused) {
  const std::vector<unsigned char> bytes = embedded_bytes();
  ASSERT_TRUE(read_dialog_template(bytes.data(), bytes.size()));
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(read_dialog_template(bytes.data(), n)) << n << " bytes";
  }
  EXPECT_FALSE(read_dialog_template(nullptr, 494));
}

TEST(DialogTemplateReader, RefusesOtherTemplateKinds) {
  std::vector<unsigned char> bytes = embedded_bytes();
  bytes[2] = 0;  // no extended signature: the old template format
  bytes[3] = 0;
  EXPECT_FALSE(read_dialog_template(bytes.data(), bytes.size()));
  bytes = embedded_bytes();
  bytes[0] = 2;  // unknown version
  EXPECT_FALSE(read_dialog_template(bytes.data(), bytes.size()));
}

// Builds small templates with the features the embedded one does not use.
class TemplateBuilder : public ByteWriter {
 public:
  void units(std::initializer_list<uint16_t> s) {
    for (uint16_t u : s) u16(u);
  }
};

TEST(DialogTemplateReader, NamedClassesCreationDataAndWideCharacters) {
  TemplateBuilder t;
  t.units({1, 0xFFFF});
  t.u32(7);           // help id
  t.u32(0x100);       // extended style
  t.u32(0x80000000);  // no font
  t.u16(2);
  t.units({10, 20, 30, 40});
  t.units({0xFFFF, 5});                  // menu 5
  t.units({'C', 'l', 0});                // class "Cl"
  t.units({0x00E9, 0xD83D, 0xDE00, 0});  // "é😀"
  t.align4();
  t.u32(9);
  t.u32(0);
  t.u32(0x50000000);
  t.units({1, 2, 3, 4});
  t.u32(0xFFFFFFFE);                 // id -2
  t.units({'M', 'y', 'C', 'l', 0});  // a registered class by name
  t.units({'x', 0});
  t.u16(3);  // three bytes of creation data
  t.u8(1);
  t.u8(2);
  t.u8(3);
  t.align4();
  t.u32(0);
  t.u32(0);
  t.u32(0x50000000);
  t.units({5, 6, 7, 8});
  t.u32(42);
  t.units({0xFFFF, 0x0081});  // edit
  t.units({0xD800, 'a', 0});  // an unpaired surrogate
  t.u16(0);
  const auto d = read_dialog_template(t.bytes().data(), t.bytes().size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->help_id, 7u);
  EXPECT_EQ(d->ex_style, 0x100u);
  EXPECT_EQ(d->menu, ordinal(5));
  EXPECT_EQ(d->window_class, text("Cl"));
  EXPECT_EQ(d->caption, "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(d->typeface, "");  // no font without the set-font style
  ASSERT_EQ(d->controls.size(), 2u);
  EXPECT_EQ(d->controls[0].help_id, 9u);
  EXPECT_EQ(d->controls[0].id, -2);
  EXPECT_EQ(d->controls[0].window_class, text("MyCl"));
  EXPECT_FALSE(d->controls[0].is(ControlClass::button));
  EXPECT_EQ(d->controls[0].creation_data_size, 3);
  EXPECT_TRUE(d->controls[1].is(ControlClass::edit));
  EXPECT_EQ(d->controls[1].id, 42);
  EXPECT_EQ(d->controls[1].text, text("\xEF\xBF\xBD"
                                      "a"));
  EXPECT_EQ(d->bytes_used, t.bytes().size());
}

TEST(DialogTemplateReader, ACountBeyondTheControlsIsRefused) {
  std::vector<unsigned char> bytes = embedded_bytes();
  bytes[16] = 10;  // ten controls announced, nine present
  EXPECT_FALSE(read_dialog_template(bytes.data(), bytes.size()));
  bytes[16] = 8;  // fewer is fine: the rest is simply not read
  const auto d = read_dialog_template(bytes.data(), bytes.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->controls.size(), 8u);
  EXPECT_EQ(d->bytes_used, 460u);
}

}  // namespace
