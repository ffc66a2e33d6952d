#pragma once
// Output through SDL2 audio: the devices that SDL lists for its audio driver
// (the one SDL_AUDIODRIVER names, or SDL's own choice), in SDL's order.
#include "sound/output.h"

extern const SoundOutput sdl_output;

// Keeps SDL from one of its audio drivers ("pulseaudio"), or from none (null),
// from the next start of SDL's audio on: it then tries its other drivers in
// its own order (never the silent "disk" and "dummy", which SDL only takes
// when asked by name). For a sound server that our own output found frozen:
// SDL's driver would dial it with no time limit.
void sdl_output_avoid_driver(const char* driver);
