// The sound library on Windows: the system's wave output, and the system's own
// MPEG Layer III codec for decoding.
#include "sound/backends.h"

#include "sound/win32/acm_decoder.h"
#include "sound/win32/waveout_output.h"

SoundBackends sound_backends() {
  static const SoundOutput* const outputs[] = {&waveout_output};
  return SoundBackends{outputs, 1, &acm_decoder};
}
