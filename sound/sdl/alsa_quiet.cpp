#include "sound/sdl/alsa_quiet.h"

#include <dlfcn.h>

namespace {

// ALSA's error handler, as its headers declare it; we do not build against them.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void write_nothing(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_alsa_errors() {
  static bool done = false;
  if (done) return;
  done = true;
  // The library SDL loads by the same name: one copy in the process, so the
  // handler set here is the one SDL's calls see. It stays loaded for good.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  const auto set_handler =
      reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(write_nothing);
}
