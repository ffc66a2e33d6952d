#pragma once
// Which backends this build of the sound library uses: one definition of
// sound_backends per platform (sound/linux/ here, sound/win32/ for Windows,
// or a test's own fakes), linked after the core.
#include "sound/decoder.h"
#include "sound/output.h"

struct SoundBackends {
  // The outputs to try, most wanted first: the core uses the first one that is
  // available when it lists devices or opens one.
  const SoundOutput* const* outputs;
  int output_count;
  const SoundDecoder* decoder;
};

// Asked at every device listing and at every sound_init, so that the answer
// may depend on the environment of the moment.
SoundBackends sound_backends();
