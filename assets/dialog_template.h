#pragma once
// Reader of the extended dialog template (the setup dialog, asset 102): the
// window's header and its controls in template order, as the window system
// would see them. The setup dialog is built from what this gives back, so the
// template is the one description of the dialog's layout.
//
// Layout of the bytes (little-endian throughout):
//   header   u16 version (1), u16 signature (0xFFFF), u32 help id, u32 extended
//            style, u32 style, u16 control count, i16 x, y, cx, cy, then three
//            "name or ordinal" fields (menu, window class, caption), then, when
//            the style has the set-font bit, u16 point size, u16 weight,
//            u8 italic, u8 character set and the typeface name.
//   control  aligned to 4 bytes: u32 help id, u32 extended style, u32 style,
//            i16 x, y, cx, cy, u32 id, class and text as "name or ordinal",
//            u16 count of creation-data bytes that follow.
// A "name or ordinal" is 0x0000 (none), 0xFFFF followed by a u16 ordinal, or a
// zero-terminated UTF-16 string.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Window style bits that the dialog uses.
namespace dialog_style {
constexpr uint32_t popup = 0x80000000;
constexpr uint32_t child = 0x40000000;
constexpr uint32_t visible = 0x10000000;
constexpr uint32_t caption = 0x00C00000;
constexpr uint32_t vertical_scroll = 0x00200000;
constexpr uint32_t system_menu = 0x00080000;
constexpr uint32_t group = 0x00020000;
constexpr uint32_t tab_stop = 0x00010000;
constexpr uint32_t modal_frame = 0x00000080;     // dialog header only
constexpr uint32_t set_font = 0x00000040;        // dialog header only
constexpr uint32_t transparent_ex = 0x00000020;  // extended style

// Low bits of a button's style.
constexpr uint32_t button_kind_mask = 0x0F;
constexpr uint32_t push_button = 0x0;
constexpr uint32_t default_push_button = 0x1;
constexpr uint32_t check_box = 0x2;
constexpr uint32_t auto_check_box = 0x3;
constexpr uint32_t radio_button = 0x4;
constexpr uint32_t auto_radio_button = 0x9;

// Low bits of a static control's style, and its flags.
constexpr uint32_t static_kind_mask = 0x1F;
constexpr uint32_t static_left = 0x0;
constexpr uint32_t static_center = 0x1;
constexpr uint32_t static_right = 0x2;
constexpr uint32_t static_icon = 0x3;
constexpr uint32_t static_center_image = 0x200;  // text: centred vertically
constexpr uint32_t static_real_size_image = 0x800;
constexpr uint32_t static_sunken = 0x1000;

// Low bits of a combo box's style.
constexpr uint32_t combo_kind_mask = 0x3;
constexpr uint32_t combo_simple = 0x1;
constexpr uint32_t combo_drop_down = 0x2;       // list plus an edit field
constexpr uint32_t combo_drop_down_list = 0x3;  // list only
constexpr uint32_t combo_sort = 0x100;
}  // namespace dialog_style

// The predefined window classes, by their ordinals.
enum class ControlClass : uint16_t {
  button = 0x0080,
  edit = 0x0081,
  static_control = 0x0082,
  list_box = 0x0083,
  scroll_bar = 0x0084,
  combo_box = 0x0085,
};

// A "name or ordinal" field. `present` is false for 0x0000.
struct NameOrOrdinal {
  bool present = false;
  bool is_ordinal = false;
  uint16_t ordinal = 0;
  std::string name;  // UTF-8; empty for an ordinal

  bool operator==(const NameOrOrdinal&) const = default;
};

struct DialogControl {
  uint32_t help_id = 0;
  uint32_t ex_style = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  int32_t id = 0;                        // -1 for controls nobody addresses
  NameOrOrdinal window_class;            // usually an ordinal of ControlClass
  NameOrOrdinal text;                    // the text, or an ordinal (icon id)
  uint16_t creation_data_size = 0;

  // True when the class is the predefined one with this ordinal.
  bool is(ControlClass c) const {
    return window_class.present && window_class.is_ordinal &&
           window_class.ordinal == static_cast<uint16_t>(c);
  }
};

struct DialogTemplate {
  uint32_t help_id = 0;
  uint32_t ex_style = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units; cx, cy is the client area
  NameOrOrdinal menu;
  NameOrOrdinal window_class;
  std::string caption;  // UTF-8
  // Font, meaningful when style has dialog_style::set_font.
  uint16_t point_size = 0;
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 0;
  std::string typeface;  // UTF-8
  std::vector<DialogControl> controls;
  size_t bytes_used = 0;  // offset just past the last control's creation data
};

// Parses an extended dialog template. Gives nothing when the bytes are not one:
// wrong version or signature, or a field or string that runs past the end.
std::optional<DialogTemplate> read_dialog_template(const unsigned char* bytes, size_t size);
