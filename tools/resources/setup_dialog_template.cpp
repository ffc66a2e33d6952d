/*
 * Serialises the setup dialog as an extended dialog template. It writes a header with the style,
 * the control count, the size in dialog units, the title and the font, then one item per row of
 * the controls table, each starting on a four-byte boundary. The table alone sets the count and
 * the order of items, and so the tab order. make_resources rejects output that is not exactly 494
 * bytes, so any change to the table, the strings or the layout must be matched there.
 */
#include "tools/resources/setup_dialog_template.h"

#include <cstdint>
#include <string_view>

#include "tools/resources/byte_writer.h"

namespace {

// Window styles (the reader in assets/dialog_template.h names the same bits).
constexpr uint32_t ws_popup = 0x80000000;
constexpr uint32_t ws_child = 0x40000000;
constexpr uint32_t ws_visible = 0x10000000;
constexpr uint32_t ws_caption = 0x00C00000;
constexpr uint32_t ws_vscroll = 0x00200000;
constexpr uint32_t ws_sysmenu = 0x00080000;
constexpr uint32_t ws_group = 0x00020000;
constexpr uint32_t ws_tabstop = 0x00010000;
constexpr uint32_t ds_modalframe = 0x80;
constexpr uint32_t ds_setfont = 0x40;
constexpr uint32_t ws_ex_transparent = 0x20;

constexpr uint32_t bs_pushbutton = 0x0;
constexpr uint32_t bs_defpushbutton = 0x1;
constexpr uint32_t bs_autocheckbox = 0x3;
constexpr uint32_t bs_autoradiobutton = 0x9;
constexpr uint32_t cbs_dropdown = 0x2;
constexpr uint32_t ss_center = 0x1;
constexpr uint32_t ss_icon = 0x3;
constexpr uint32_t ss_centerimage = 0x200;
constexpr uint32_t ss_sunken = 0x1000;

constexpr uint16_t class_button = 0x0080;
constexpr uint16_t class_static = 0x0082;
constexpr uint16_t class_combobox = 0x0085;

constexpr uint16_t fw_normal = 400;
constexpr uint8_t default_charset = 1;
constexpr uint16_t icon_group_id = 101;

// One dialog item. When icon is nonzero, its text is written as that resource ordinal instead of a
// string, and the static with ss_icon shows it as an icon.
struct Control {
  uint32_t ex_style;
  uint32_t style;
  int16_t x, y, cx, cy;
  int32_t id;
  uint16_t window_class;
  std::string_view text;  // used when icon is 0
  uint16_t icon;          // the text is this ordinal instead
};

constexpr uint32_t child = ws_child | ws_visible;

// Template order is also the tab order.
constexpr Control controls[] = {
    {0, child | ws_tabstop | bs_defpushbutton, 115, 61, 51, 14, 1, class_button, "MORVANE", 0},
    {0, child | bs_autoradiobutton, 113, 6, 53, 10, 1003, class_button, "  640 x 480", 0},
    {0, child | bs_autoradiobutton, 113, 17, 53, 10, 1004, class_button, "  800 x 600", 0},
    {0, child | bs_autoradiobutton, 113, 28, 53, 10, 1005, class_button, "1024 x 768", 0},
    {0, child | ws_tabstop | bs_autocheckbox, 114, 42, 52, 10, 1002, class_button, "Fullscreen", 0},
    // The height includes the dropped-down list.
    {ws_ex_transparent, child | ws_tabstop | ws_vscroll | cbs_dropdown, 7, 21, 97, 54, 1007,
     class_combobox, "", 0},
    {0, child | ws_tabstop | bs_pushbutton, 53, 61, 51, 14, 2, class_button, "Cancel", 0},
    {0, child | ws_group | ss_center | ss_centerimage | ss_sunken, 7, 6, 97, 12, -1, class_static,
     "Sound Device", 0},
    {0, child | ss_icon, 7, 55, 20, 20, -1, class_static, "", icon_group_id},
};

}  // namespace

std::vector<uint8_t> setup_dialog_template_bytes() {
  ByteWriter out;
  out.u16(1);       // extended template version
  out.u16(0xFFFF);  // extended template signature
  out.u32(0);       // help id
  out.u32(0);       // extended style
  out.u32(ws_popup | ws_caption | ws_sysmenu | ds_modalframe | ds_setfont);
  // The count comes from the table, so adding or removing a row keeps the header right.
  out.u16(static_cast<uint16_t>(std::size(controls)));
  out.i16(0);
  out.i16(0);
  out.i16(173);
  out.i16(82);
  out.u16(0);  // no menu
  out.u16(0);  // the standard dialog class
  out.utf16("Morvane");
  // These font fields belong in the header only because the style includes ds_setfont.
  out.u16(8);  // points
  out.u16(fw_normal);
  out.u8(0);  // not italic
  out.u8(default_charset);
  out.utf16("Arial");

  for (const Control& c : controls) {
    // Items must start on four-byte boundaries, and the padding is measured from the start of the
    // buffer.
    out.align4();
    out.u32(0);  // help id
    out.u32(c.ex_style);
    out.u32(c.style);
    out.i16(c.x);
    out.i16(c.y);
    out.i16(c.cx);
    out.i16(c.cy);
    out.i32(c.id);
    // 0xFFFF followed by a number names a predefined window class by its ordinal instead of by a
    // string.
    out.u16(0xFFFF);
    out.u16(c.window_class);
    if (c.icon != 0) {
      out.u16(0xFFFF);
      out.u16(c.icon);
    } else {
      out.utf16(c.text);
    }
    out.u16(0);  // no creation data
  }
  return out.bytes();
}
