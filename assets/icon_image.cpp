/*
 * Reads an icon group's directory and decodes one palettised icon bitmap into RGBA rows, top row
 * first. Both functions read little-endian fields straight from the byte range. Each first checks
 * that the range covers every byte it will touch, and gives nothing rather than a partial result.
 * The decoder works out where the palette, the colour rows and the mask rows lie from the header
 * alone. It checks the computed end against the size, then maps each output row to the matching
 * bottom-up stored row.
 */
#include "assets/icon_image.h"

namespace {

// Assembled byte by byte, so the result is little-endian whatever the host order.
uint16_t u16_at(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32_at(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
int32_t i32_at(const unsigned char* p) { return static_cast<int32_t>(u32_at(p)); }

constexpr size_t group_header_size = 6;
constexpr size_t group_entry_size = 14;
constexpr size_t bitmap_header_size = 40;

// Bitmap rows are padded to whole 32-bit words.
size_t row_stride(int width, int bits) {
  // Example: width 32 at 4 bits is 128 bits, (128 + 31) / 32 * 4 = 16 bytes; width 20 at 1 bit
  // rounds up to 4 bytes.
  return (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4;
}

}  // namespace

std::optional<std::vector<IconGroupEntry>> read_icon_group(const unsigned char* bytes,
                                                           size_t size) {
  if (bytes == nullptr || size < group_header_size) return std::nullopt;
  // Reserved word 0 and type 1; anything else is not an icon group.
  if (u16_at(bytes) != 0 || u16_at(bytes + 2) != 1) return std::nullopt;
  const size_t count = u16_at(bytes + 4);
  // count is at most 65535, so the product cannot overflow; two entries need 6 + 28 = 34 bytes.
  if (size < group_header_size + count * group_entry_size) return std::nullopt;
  std::vector<IconGroupEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* e = bytes + group_header_size + i * group_entry_size;
    IconGroupEntry entry;
    // A dimension byte of 0 stands for 256. Byte 3 of the entry is skipped.
    entry.width = e[0] == 0 ? 256 : e[0];
    entry.height = e[1] == 0 ? 256 : e[1];
    entry.color_count = e[2];
    entry.planes = u16_at(e + 4);
    entry.bit_count = u16_at(e + 6);
    entry.bytes = u32_at(e + 8);
    entry.image_id = u16_at(e + 12);
    entries.push_back(entry);
  }
  return entries;
}

std::optional<IconRgba> decode_icon_image(const unsigned char* bytes, size_t size) {
  if (bytes == nullptr || size < bitmap_header_size) return std::nullopt;
  const uint32_t header_size = u32_at(bytes);
  const int32_t width = i32_at(bytes + 4);
  const int32_t stored_height = i32_at(bytes + 8);
  const uint16_t planes = u16_at(bytes + 12);
  const uint16_t bits = u16_at(bytes + 14);
  const uint32_t compression = u32_at(bytes + 16);
  const uint32_t colors_used = u32_at(bytes + 32);
  // Icons are stored bottom-up with the mask rows counted in the height.
  if (header_size < bitmap_header_size || header_size > size) return std::nullopt;
  if (planes != 1 || compression != 0) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8) return std::nullopt;
  // These bounds keep the offsets below small: at most 256 columns and 256 picture rows.
  if (width <= 0 || width > 256 || stored_height <= 0 || stored_height > 512 ||
      stored_height % 2 != 0) {
    return std::nullopt;
  }
  const int height = stored_height / 2;
  // A stored count of 0 means the full table: 16 entries at 4 bits, 256 at 8. A count above what
  // the bit depth can index is rejected.
  const size_t palette_entries = colors_used != 0 ? colors_used : size_t{1} << bits;
  if (palette_entries > (size_t{1} << bits)) return std::nullopt;

  const size_t palette_offset = header_size;
  const size_t color_offset = palette_offset + palette_entries * 4;
  const size_t color_stride = row_stride(width, bits);
  // Example: 32 × 32 at 4 bits with 16 entries puts the colours at 40 + 64 = 104, 16 bytes a row,
  // so the mask starts at 104 + 512 = 616; 4-byte mask rows end at 616 + 128 = 744.
  const size_t mask_offset = color_offset + color_stride * static_cast<size_t>(height);
  const size_t mask_stride = row_stride(width, 1);
  const size_t end = mask_offset + mask_stride * static_cast<size_t>(height);
  if (end > size) return std::nullopt;

  IconRgba icon;
  icon.width = width;
  icon.height = height;
  icon.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    // Output row 0 is the last stored row, because rows are stored bottom-up.
    const size_t stored_row = static_cast<size_t>(height - 1 - y);
    const unsigned char* color_row = bytes + color_offset + stored_row * color_stride;
    const unsigned char* mask_row = bytes + mask_offset + stored_row * mask_stride;
    for (int x = 0; x < width; ++x) {
      // Pixels are packed from the most significant bit of each byte.
      const size_t bit = static_cast<size_t>(x) * bits;
      // Example at 4 bits: x = 2 gives bit 8 and shift 4, the high nibble of byte 1; x = 3 gives
      // shift 0, its low nibble.
      const unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
      const size_t index = (color_row[bit / 8] >> shift) & ((1u << bits) - 1);
      // A set mask bit marks the pixel transparent.
      const bool transparent = (mask_row[x / 8] >> (7 - x % 8)) & 1;
      uint8_t* out = &icon.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                                 static_cast<size_t>(x)) *
                                4];
      // With a short table an index can point past it; such pixels come out black.
      if (index < palette_entries) {
        // Colour table entries are blue, green, red, reserved.
        const unsigned char* entry = bytes + palette_offset + index * 4;
        out[0] = entry[2];
        out[1] = entry[1];
        out[2] = entry[0];
      } else {
        out[0] = out[1] = out[2] = 0;
      }
      out[3] = transparent ? 0 : 255;
    }
  }
  return icon;
}
