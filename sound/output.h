#pragma once
// The output backend of the sound library: the manual for writing one.
//
// An output takes the library's mix to the listener through one of the
// machine's audio systems (SDL2 audio, a sound server, the system's wave
// output). The library's core holds the software channels, mixes them and
// counts positions; an output only moves 16-bit stereo frames at the mixing
// rate to a device and tells how many of them the listener has heard.
//
// Model: pull. Once open, the output calls the mix function from a thread of
// its own whenever its device wants more sound, and hands the mixed frames to
// the device unchanged (a backend that is itself push-based, like the system's
// wave output, runs that thread itself and queues what it got). The frames the
// mix function has produced since open are the "mix frames", counted from 0.
//
// The core calls every operation from its one thread, in this order:
//   available?  device_count, device_name, device_id...  open  frames_heard, lost...  close
//   release (at any point after the above; it ends everything)
// and never two operations at once. Only the mix function runs elsewhere.
#include <cstdint>

#include "sound/sound.h"

// Fills `frames` interleaved 16-bit stereo frames (left, right) at `out`.
// Called on the output's thread; it never blocks, allocates or waits.
using SoundMixFunction = void (*)(void* user, int16_t* out, uint32_t frames);

struct SoundOutput {
  // A short name for messages and tests: "sdl", "pulse", "waveout".
  const char* name;

  // Whether this output can be used now: its system answers (for a sound
  // server: it is reachable). Cheap enough to ask at every device listing;
  // false means the core tries the next output.
  bool (*available)();

  // Lists the output's devices anew and returns how many there are, 0 or more,
  // or -1 when the audio system itself cannot start. The first call may start
  // the system; it then stays up until release.
  int (*device_count)();

  // The name shown to the viewer for device i of the last listing (for a sound
  // server the sink's description). Null outside the list. The text stays
  // valid until the next device_count or release; the core copies it.
  const char* (*device_name)(int i);

  // Opens device `device` of the last listing, or the system's default device
  // for -1, at `rate` Hz, 16-bit stereo, and starts pulling from `mix`.
  // `period_frames` is the wanted size of one pull; the size really used is
  // written to *obtained_period_frames. The first pull may come before open
  // returns. Returns SoundError::none, or device_open_failed / no_audio_driver
  // with nothing left open.
  SoundError (*open)(int device, uint32_t rate, uint32_t period_frames, SoundMixFunction mix,
                     void* user, uint32_t* obtained_period_frames);

  // Mix frames the listener has heard so far: those that have left the
  // device (or the sound server, with its own delay counted), never those
  // merely handed over. 0 until the first frame is heard; it never goes back.
  // Only between open and close.
  uint64_t (*frames_heard)();

  // Null while the open device plays (or may still play: a device that only
  // stalls is not lost); once it has stopped for good in the middle of
  // playback (the sound server went away, the device was removed or failed),
  // a few words why, for a message ("the sound server went away"). Only
  // between open and close; cheap, and never waits for the device.
  const char* (*lost)();

  // Stops pulling and closes the device: when it returns, no mix call runs or
  // will run. Does nothing when nothing is open.
  void (*close)();

  // Closes the device if open and shuts the audio system down (the device
  // list with it). The output may be made available and used again later.
  void (*release)();

  // What tells device i of the last listing apart from every other device of
  // this output for as long as it is there, also when the list is read anew
  // in another order (for a sound server the sink's own name), where the
  // shown names may be equal. Null (the operation, or its answer) for an
  // output that knows nothing better than the shown name: the core then tells
  // equal names apart by their order in the list.
  const char* (*device_id)(int i) = nullptr;
};
