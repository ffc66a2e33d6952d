#pragma once
// Output through the system's wave output (waveOut): the devices are waveOut's
// devices in their order with their names, the default is the wave mapper.
// waveOut is fed, not pulled: a thread of this output keeps a few buffers
// queued on the device, refilling each from the mix as the device returns it.
#include "sound/output.h"

extern const SoundOutput waveout_output;
