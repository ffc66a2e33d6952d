// The sound library on Linux: SDL2 audio for output, libmpg123 for decoding.
#include "sound/backends.h"

#include "sound/mpg123/mpg123_decoder.h"
#include "sound/sdl/sdl_output.h"

SoundBackends sound_backends() {
  static const SoundOutput* const outputs[] = {&sdl_output};
  return SoundBackends{outputs, 1, &mpg123_memory_decoder};
}
