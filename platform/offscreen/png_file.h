#pragma once
// Writes 8-bit RGB or RGBA pictures as PNG files.
#include <cstdint>
#include <vector>

// `pixels` holds height rows of width * channels bytes; when bottom_up is set the
// first stored row is the picture's bottom row (OpenGL's order). Writes into
// whatever `path` names (a FIFO or a device in place). Returns false when the
// file cannot be written, with errno saying why (ENOSPC, EACCES, ...); a
// regular file that was not written whole is removed.
bool write_png(const char* path, const uint8_t* pixels, int width, int height, int channels,
               bool bottom_up);

// The same picture as PNG bytes in `png` (its room kept for the next one);
// false when libpng cannot encode it.
bool encode_png(std::vector<uint8_t>& png, const uint8_t* pixels, int width, int height,
                int channels, bool bottom_up);
