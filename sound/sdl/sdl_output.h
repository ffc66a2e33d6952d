#pragma once
// Output through SDL2 audio: the devices that SDL lists for its audio driver
// (the one SDL_AUDIODRIVER names, or SDL's own choice), in SDL's order.
#include "sound/output.h"

extern const SoundOutput sdl_output;
