#pragma once
// Turns the offscreen frame buffer (RGBA, bottom row first, as OpenGL stores
// it) into the picture a video wants: RGB, top row first.
#include <cstdint>

// `rgb` has room for width * height * 3 bytes.
void rgb_top_down_from_gl(const uint8_t* rgba_bottom_up, int width, int height, uint8_t* rgb);
