/*
 * Parses an extended dialog template from a little-endian byte range into a DialogTemplate. A
 * ByteReader walks the bytes once. A read that would run past the end returns zero, parks the
 * position at the end and sets a failure flag that stays set. That lets read_dialog_template read
 * whole groups of fields and check failed() only after the header and after each control. Strings
 * are UTF-16 turned into UTF-8, and "name or ordinal" fields are told apart by their first unit.
 * Control alignment is counted from the start of the range, so the range must begin where the
 * template begins.
 */
#include "assets/dialog_template.h"

namespace {

// Reads little-endian fields from a byte range and remembers whether any read
// ran past its end, so the parser can read straight through and check once.
class ByteReader {
 public:
  ByteReader(const unsigned char* bytes, size_t size) : bytes_(bytes), size_(size) {}

  uint8_t u8() {
    if (!has(1)) return 0;
    return bytes_[pos_++];
  }
  uint16_t u16() {
    if (!has(2)) return 0;
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    const uint16_t v = static_cast<uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  uint32_t u32() {
    // Low half first; if the second half runs short it reads as 0 and the failure flag is set, so
    // the partial value is discarded once failed() is checked.
    const uint32_t lo = u16();
    const uint32_t hi = u16();
    return lo | hi << 16;
  }
  // Same bits reinterpreted: 0xFFFF gives -1.
  int16_t i16() { return static_cast<int16_t>(u16()); }

  // A zero-terminated UTF-16 string, converted to UTF-8. Unpaired surrogates
  // become U+FFFD rather than invalid UTF-8.
  std::string utf16_string() {
    std::string out;
    for (;;) {
      // Running out before the terminator sets the failure flag, so an unterminated string fails
      // the whole template, not just this field.
      if (!has(2)) return out;
      uint32_t c = u16();
      if (c == 0) return out;
      if (c >= 0xD800 && c <= 0xDBFF) {
        if (!has(2)) return out;  // unterminated
        const size_t mark = pos_;
        const uint32_t low = u16();
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Example: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which
          // append_utf8 writes as four bytes.
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        } else {
          // Rewinding lets a following unit that is not a low surrogate, such as the terminating
          // 0, be handled normally by the next pass.
          pos_ = mark;  // read the next unit again on its own
          c = 0xFFFD;
        }
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        c = 0xFFFD;
      }
      append_utf8(out, c);
    }
  }

  NameOrOrdinal name_or_ordinal() {
    NameOrOrdinal field;
    // The first unit is only peeked; for a string the position returns here so that unit is read
    // again as its first character.
    const size_t mark = pos_;
    const uint16_t first = u16();
    // A short read also lands here, giving an absent field with the failure flag set.
    if (first == 0x0000) return field;
    field.present = true;
    if (first == 0xFFFF) {
      field.is_ordinal = true;
      field.ordinal = u16();
      return field;
    }
    pos_ = mark;
    field.name = utf16_string();
    return field;
  }

  void align4() {
    // Rounds the offset up to a multiple of 4: 13 becomes 16, 16 stays 16; the padding bytes are
    // not checked.
    const size_t aligned = (pos_ + 3) & ~size_t{3};
    if (aligned > size_) {
      failed_ = true;
      pos_ = size_;
    } else {
      pos_ = aligned;
    }
  }
  void skip(size_t n) {
    // A count past the end fails through has() and leaves the position at the end.
    if (has(n)) pos_ += n;
  }

  bool failed() const { return failed_; }
  size_t position() const { return pos_; }

 private:
  bool has(size_t n) {
    // Written as remaining bytes against n so that a huge n cannot wrap; pos_ never exceeds size_,
    // so the subtraction cannot go below zero.
    if (size_ - pos_ < n) {
      failed_ = true;
      pos_ = size_;
      return false;
    }
    return true;
  }

  static void append_utf8(std::string& out, uint32_t c) {
    // Example: U+00E9 takes the two-byte branch and becomes 0xC3 0xA9.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  const unsigned char* bytes_;
  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace

std::optional<DialogTemplate> read_dialog_template(const unsigned char* bytes, size_t size) {
  // A size of 0 is not rejected here; the first reads fail and the check below returns nothing.
  if (bytes == nullptr) return std::nullopt;
  ByteReader in(bytes, size);
  const uint16_t version = in.u16();
  const uint16_t signature = in.u16();
  if (in.failed() || version != 1 || signature != 0xFFFF) return std::nullopt;

  DialogTemplate dialog;
  dialog.help_id = in.u32();
  dialog.ex_style = in.u32();
  dialog.style = in.u32();
  const uint16_t count = in.u16();
  dialog.x = in.i16();
  dialog.y = in.i16();
  dialog.cx = in.i16();
  dialog.cy = in.i16();
  dialog.menu = in.name_or_ordinal();
  dialog.window_class = in.name_or_ordinal();
  // The caption may in principle be an ordinal; the dialog only ever has text.
  const NameOrOrdinal caption = in.name_or_ordinal();
  // An absent or ordinal caption leaves the caption empty, since only the string part is kept.
  dialog.caption = caption.name;
  // The font block exists in the bytes only when this bit is set; reading it otherwise would
  // misplace every later field.
  if (dialog.style & dialog_style::set_font) {
    dialog.point_size = in.u16();
    dialog.weight = in.u16();
    dialog.italic = in.u8();
    dialog.charset = in.u8();
    dialog.typeface = in.utf16_string();
  }
  if (in.failed()) return std::nullopt;

  // count is at most 65535, so the reservation is bounded whatever the bytes say.
  dialog.controls.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    // The first control is aligned too, because the header's strings can end on any even offset.
    in.align4();
    DialogControl control;
    control.help_id = in.u32();
    control.ex_style = in.u32();
    control.style = in.u32();
    control.x = in.i16();
    control.y = in.i16();
    control.cx = in.i16();
    control.cy = in.i16();
    // Stored as unsigned; 0xFFFFFFFF comes back as -1.
    control.id = static_cast<int32_t>(in.u32());
    control.window_class = in.name_or_ordinal();
    control.text = in.name_or_ordinal();
    control.creation_data_size = in.u16();
    // Creation data is stepped over, not kept; only its length is recorded.
    in.skip(control.creation_data_size);
    // A failure inside any control drops the whole template rather than returning the controls
    // read so far.
    if (in.failed()) return std::nullopt;
    dialog.controls.push_back(std::move(control));
  }
  // No alignment follows the last control; with zero controls this is the end of the header or
  // font block.
  dialog.bytes_used = in.position();
  return dialog;
}
