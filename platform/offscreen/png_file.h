#pragma once
// Writes 8-bit RGB or RGBA pictures as PNG files.
#include <cstdint>

// `pixels` holds height rows of width * channels bytes; when bottom_up is set the
// first stored row is the picture's bottom row (OpenGL's order). Returns false
// when the file cannot be written.
bool write_png(const char* path, const uint8_t* pixels, int width, int height, int channels,
               bool bottom_up);
