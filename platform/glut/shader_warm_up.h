#pragma once
// The shader warm-up helper of the X11 display (see shader_warm_up.cpp).

// Starts the helper process and waits until it ends: run on the preload
// thread, which the helper does not outlive. Does nothing once the show has
// opened, or where the helper cannot start.
void run_shader_warm_up();
// The show opens: ends the helper if it runs, also one held stopped (without
// waiting for its end).
void stop_shader_warm_up();
