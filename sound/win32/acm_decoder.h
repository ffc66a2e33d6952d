#pragma once
// MPEG Layer III decoding by the system's own codec, through the audio
// compression manager (msacm32): the stream is handed to the codec a few whole
// frames at a time straight from the caller's bytes, and the codec's PCM is
// trimmed as a gapless decoder trims it (the LAME tag's delay and padding) and
// brought to stereo. No DLL beyond the system's.
#include "sound/decoder.h"

extern const SoundDecoder acm_decoder;
