#pragma once
// The program's icon: the demo's name in small lower-case pixel letters.
#include <array>
#include <cstdint>
#include <vector>

constexpr int icon_size = 32;

// What each pixel of the icon holds.
enum class IconInk : uint8_t { clear, shade, letter };

// The picture, top row first.
using IconPicture = std::array<std::array<IconInk, icon_size>, icon_size>;
IconPicture draw_icon_picture();

// The icon image resource (744 bytes): bitmap header, the 16-colour table,
// 4-bit colour rows and 1-bit mask rows, both bottom row first.
std::vector<uint8_t> icon_image_bytes(const IconPicture& picture);
// The icon group directory (20 bytes) that offers that image as icon 1.
std::vector<uint8_t> icon_group_bytes(uint32_t image_bytes);
