#pragma once
// The software channels and the device callback that mixes them.
//
// The callback runs on the output's thread and shares with the main thread only
// atomics: the channel slots (the main thread puts a stream in a free slot; the
// callback or the main thread takes it out), the count of frames mixed, and a
// count of the callback's entries and exits, which tells the main thread when
// no callback can still be looking at a stream it took out. The callback never
// blocks, allocates, logs or calls the decoder.
#include <atomic>
#include <cstdint>

#include "sound/sound.h"

struct Mixer {
  std::atomic<SoundStream*> channels[sound_max_channels] = {};
  int channel_count = 0;                    // set while no device runs
  std::atomic<uint64_t> frames_mixed{0};    // mix frames produced since the device opened
  std::atomic<uint32_t> callback_edges{0};  // +1 on entry, +1 on exit: odd while mixing
};

// The output's mix function (SoundMixFunction): `mixer` is the Mixer, `out`
// the device's buffer of `frames` 16-bit stereo frames at the mixing rate.
void mix_channels(void* mixer, int16_t* out, uint32_t frames);

// Puts `stream` on `channel`, or on the lowest free one for sound_any_channel.
// Returns the channel, or -1 when it is busy or none is free.
int attach_stream(Mixer& mixer, int channel, SoundStream* stream);

// Takes `stream` off its channel (if the callback has not already done so at
// its end) and returns once no callback can still be using it.
void detach_stream(Mixer& mixer, SoundStream* stream);
