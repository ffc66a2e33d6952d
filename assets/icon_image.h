#pragma once
// Readers of the icon resources: the icon group (asset 101, a directory of the
// images it offers) and one icon image (a bitmap information header, a colour
// table, the colour pixels and the 1-bit transparency mask, both stored bottom
// row first), decoded to RGBA for the window system.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One entry of an icon group's directory.
struct IconGroupEntry {
  int width = 0;  // pixels (a stored 0 means 256)
  int height = 0;
  int color_count = 0;  // 0 when the image has 256 colours or more
  int planes = 0;
  int bit_count = 0;
  uint32_t bytes = 0;  // size of the image resource
  uint16_t image_id = 0;
};

// The group directory: u16 reserved (0), u16 type (1 for icons), u16 count,
// then count 14-byte entries. Gives nothing when the bytes are not a group.
std::optional<std::vector<IconGroupEntry>> read_icon_group(const unsigned char* bytes, size_t size);

// A decoded icon: width × height pixels, 4 bytes each (red, green, blue,
// alpha), top row first. Transparent pixels have alpha 0, the others 255.
struct IconRgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Decodes an icon image with 1, 4 or 8 bits per pixel and a colour table. The
// header's height counts the colour rows and the mask rows, so it is twice the
// picture's height. Gives nothing when the header is not such an image or the
// bytes are too few for what it announces.
std::optional<IconRgba> decode_icon_image(const unsigned char* bytes, size_t size);
