#pragma once
// Reads an 8-bit PNG as RGB, top row first.
#include <cstdint>
#include <vector>

// False when the file cannot be read as a PNG.
bool read_png_rgb(const char* path, std::vector<uint8_t>& rgb, int& width, int& height);
