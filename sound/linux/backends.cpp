// The sound library on Linux: a sound server through libpulse when one
// answers (PulseAudio, or PipeWire's PulseAudio service), else SDL2 audio;
// libmpg123 for decoding.
#include "sound/backends.h"

#include <cstdlib>

#include "sound/mpg123/mpg123_decoder.h"
#include "sound/pulse/pulse_output.h"
#include "sound/sdl/sdl_output.h"

SoundBackends sound_backends() {
  static const SoundOutput* const server_first[] = {&pulse_output, &sdl_output};
  static const SoundOutput* const sdl_only[] = {&sdl_output};
  // SDL_AUDIODRIVER names one of SDL's drivers: whoever set it wants SDL.
  const char* sdl_driver = std::getenv("SDL_AUDIODRIVER");
  if (sdl_driver != nullptr && sdl_driver[0] != '\0')
    return SoundBackends{sdl_only, 1, &mpg123_memory_decoder};
  return SoundBackends{server_first, 2, &mpg123_memory_decoder};
}
