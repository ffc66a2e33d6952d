// The sound library on Linux: a sound server through libpulse when one
// answers (PulseAudio, or PipeWire's PulseAudio service), else SDL2 audio;
// libmpg123 for decoding.
#include "sound/backends.h"

#include <cstdlib>

#include "sound/mpg123/mpg123_decoder.h"
#include "sound/pulse/pulse_output.h"
#include "sound/sdl/sdl_output.h"

namespace {

// SDL comes after our own output to the sound server, and only when there is
// no server at all: when ours found it frozen, every way SDL has to the
// machine's sound leads to that server and waits on it with no time limit
// (SDL's pulseaudio driver; ALSA's default device, which the desktop's ALSA
// configuration hands to the server's plug-in; the sound card, which the
// server holds). The server is then asked again at the next listing or open.
bool sdl_after_server_available() {
  return !pulse_server_unresponsive() && sdl_output.available();
}

SoundOutput sdl_after_server() {
  SoundOutput output = sdl_output;
  output.available = sdl_after_server_available;
  return output;
}

}  // namespace

SoundBackends sound_backends() {
  static const SoundOutput sdl_second = sdl_after_server();
  static const SoundOutput* const server_first[] = {&pulse_output, &sdl_second};
  static const SoundOutput* const sdl_only[] = {&sdl_output};
  // SDL_AUDIODRIVER names one of SDL's drivers: whoever set it wants SDL.
  const char* sdl_driver = std::getenv("SDL_AUDIODRIVER");
  if (sdl_driver != nullptr && sdl_driver[0] != '\0') {
    return SoundBackends{sdl_only, 1, &mpg123_memory_decoder};
  }
  return SoundBackends{server_first, 2, &mpg123_memory_decoder};
}
