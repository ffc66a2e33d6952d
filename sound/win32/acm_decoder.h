#pragma once
// MPEG Layer III decoding by the system's own codec, through the audio
// compression manager (msacm32): the stream is handed to the codec a few whole
// frames at a time straight from the caller's bytes, and the codec's PCM is
// trimmed as a gapless decoder trims it (the LAME tag's delay and padding),
// brought to stereo, and, for data at another rate than the mixer's, through
// the system's PCM converter to the mixing rate. No DLL beyond the system's.
#include "sound/decoder.h"

extern const SoundDecoder acm_decoder;
