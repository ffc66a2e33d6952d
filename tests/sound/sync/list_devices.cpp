// Prints the sound library's device list, one name a line, as the setup
// dialog shows it; exit code 1 when the output could not start.
#include <cstdio>

#include "sound/sound.h"

int main() {
  const int count = sound_device_count();
  const bool started = sound_last_error() == SoundError::none;
  for (int i = 0; i < count; ++i) std::printf("%s\n", sound_device_name(i));
  sound_close();
  return started ? 0 : 1;
}
