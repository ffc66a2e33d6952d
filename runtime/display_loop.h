#pragma once
// The program's GLUT shell around the core: the toolkit callbacks and the quit path.
#include <cstdint>

void advance_clock();                          // idle: read the timer, request a redraw
void draw_frame();                             // display: render_frame, then swap
void handle_key(unsigned char key, int x, int y);  // Esc, q, Q quit
[[noreturn]] void demo_quit();                 // stops the music, restores the screen, exit 0
