#pragma once
// The music layer of the page: the embedded MP3 decoded by the browser
// (decodeAudioData, at the track's own 44 100 Hz) and played once through Web
// Audio. Its position is what is heard: the output's timestamp
// (getOutputTimestamp) carried forward to this moment, or, where a browser has
// none, the context's time less its output latency, so that the show's clock
// follows the sound that leaves the speakers, not the sound being mixed.
//
// The operations, as the start-up, the dialog and the run call them:
//   version        music_layer_version: the layer keeps the program's contract
//   configure      nothing to set: the browser chooses its buffers
//   device_count   the browser's default output, then each output device the
//   device_name    browser names and lets a page choose (setSinkId), if any
//   init           makes a fresh audio context and lets it run (the MORVANE press
//                  is the user gesture browsers ask for), on the chosen device
//                  (setSinkId) unless it is the default; false, the context
//                  closed, when the browser has no Web Audio, refuses the device
//                  or does not start the output
//   open           starts decoding the bytes in the background
//   start          waits for the decoding; false when the bytes do not decode
//                  (the page then says so); otherwise plays from the start and
//                  returns once the first sound is heard
//   position       the heard position in ms, 0 until then; it stops at the
//                  track's end
//   ended          the whole track has been heard
//   lost           null while the output plays; a few words once the browser
//                  closed the audio context behind the program's back
//   silence        takes the track off the output for good; position reads 0
//   stop           stops the sound and closes the audio context
//   failure        why the last init failed: "the device is missing or in use"
//                  for a device the browser could not switch to, as elsewhere
// Every call comes from the program's one thread; the waits (init, start)
// yield to the page while they last.
#include "show/music_interface.h"

const MusicInterface& web_audio_music();
