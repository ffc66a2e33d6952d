// Preloaded into the program by the fault tests: notes in the file named by
// MORVANE_SOUND_CLOSE_MARK each time the sound device is closed, then closes
// it as asked. Shows that a way out took the quit path, which closes the
// device, rather than ending the process under it. With
// MORVANE_SOUND_CLOSE_HANG set the close never returns, as a device that
// stopped answering does.
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" void SDL_CloseAudioDevice(SDL_AudioDeviceID device) {
  if (const char* path = std::getenv("MORVANE_SOUND_CLOSE_MARK")) {
    if (std::FILE* mark = std::fopen(path, "a")) {
      std::fputs("closed\n", mark);
      std::fclose(mark);
    }
  }
  if (std::getenv("MORVANE_SOUND_CLOSE_HANG") != nullptr) {
    for (;;) pause();
  }
  using Close = void (*)(SDL_AudioDeviceID);
  static const auto real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "SDL_CloseAudioDevice"));
  if (real != nullptr) real(device);
}
