#pragma once
// MPEG audio decoding with libmpg123, straight from the caller's bytes: the
// decoder pulls one frame at a time through a reader over them, and libmpg123
// itself converts rate and channel count to the mixing format.
#include "sound/decoder.h"

extern const SoundDecoder mpg123_memory_decoder;
