#pragma once
// Renders the show with no window: an OSMesa context of a chosen size, the same
// start-up as the program (cube list, scenes' start-up) and the same frame path
// as the display callback, minus the buffer swap.
//
//   offscreen_open(800, 600);        // once per process: the scenes start up once
//   offscreen_render_at(14000);      // elapsed_ms of the frame
//   const uint8_t* p = offscreen_pixels();   // RGBA, bottom row first
//   offscreen_write_png("frame.png");
#include <cstdint>
#include <vector>

// Creates the context and runs build_bevel_cube and init_scenes. False when no
// context could be made.
bool offscreen_open(int width, int height);
// New size (the projection follows, as on a window reshape). Keeps the scenes.
bool offscreen_resize(int width, int height);
int offscreen_width();
int offscreen_height();
// Sets the clock to elapsed_ms and draws one frame into the buffer (finished).
void offscreen_render_at(uint32_t elapsed_ms);
// Sets the clock to elapsed_ms and carries the show to it as a frame there
// would, without drawing: for the frames before a capture's range.
void offscreen_advance_to(uint32_t elapsed_ms);
// The frame buffer: width * height RGBA pixels, bottom row first.
const uint8_t* offscreen_pixels();
// RGBA of pixel (x, y), y counted from the bottom as in OpenGL.
const uint8_t* offscreen_pixel(int x, int y);
// The picture as a PNG at `path`; false with errno saying why (see write_png).
bool offscreen_write_png(const char* path);
// The picture as PNG bytes in `png`, for a writer that sends them itself.
bool offscreen_encode_png(std::vector<uint8_t>& png);
void offscreen_close();
