#pragma once
// One frame of the show and the view it is drawn in, for any host that has a
// current GL context (the program's window, the offscreen host).
#include <cstdint>

// One frame without the buffer swap: clear, look the clock up in the timeline,
// switch scene when the row names another one, draw it with its fade, flush.
void render_frame();
// Viewport and projection for a drawable of this size (height 0 counts as 1).
void reshape_view(int32_t width, int32_t height);
// Esc, 'Q' and 'q' end the show; every other key is ignored.
bool is_quit_key(unsigned char key);
