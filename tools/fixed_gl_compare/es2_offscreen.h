#pragma once
// An OpenGL ES 2 context with no window (EGL on Mesa's surfaceless platform)
// and a framebuffer object of a chosen size to draw into: RGBA 8 bits and a
// 24-bit depth buffer, the buffers the offscreen OSMesa host draws Mesa's own
// frames into.
#include <cstdint>

// Makes the context current with a framebuffer of width x height bound.
// False, with a reason on stderr, when EGL or ES 2 cannot give it.
bool es2_offscreen_open(int width, int height);
// width * height RGBA pixels, bottom row first, of what was drawn (finished).
void es2_offscreen_read(uint8_t* rgba);
void es2_offscreen_close();
