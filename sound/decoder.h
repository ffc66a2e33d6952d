#pragma once
// The decoder backend of the sound library: the manual for writing one.
//
// A decoder turns compressed music held in the caller's memory (MPEG audio)
// into 16-bit stereo frames at the library's mixing rate. The core runs each
// stream's decoder on a thread of its own; one decoder instance is used by one
// thread at a time, but several instances may decode at once on different
// threads.
#include <cstddef>
#include <cstdint>

#include "sound/sound.h"

// The data's own layout, before conversion.
struct SoundFormat {
  long rate;     // Hz
  int channels;  // 1 or 2
};

enum class DecodeStatus {
  more,      // more audio may follow
  finished,  // the data has no more audio; nothing further will be decoded
};

struct SoundDecoder {
  // A short name for messages and tests: "mpg123", "acm".
  const char* name;

  // Opens a decoder over `size` bytes at `data`, producing `rate` Hz stereo.
  // The bytes are read in place, never copied; they outlive the decoder. Reads
  // up to the first audio frame. Returns the instance, or null with *error set:
  // unsupported_format when the bytes hold no audio this decoder understands
  // (or none it can bring to `rate` Hz stereo), decoder_failed when the
  // decoder itself could not be set up.
  void* (*open)(const unsigned char* data, size_t size, long rate, SoundError* error);

  // The data's own rate and channel count, as found at open.
  SoundFormat (*format)(void* decoder);

  // Decodes up to `frames` frames into `out` (interleaved left, right) and
  // writes how many it produced to *decoded. `more` with fewer frames than
  // asked (even 0) is allowed. Damage in the data never ends decoding: the
  // decoder skips it, however long it is, and goes on at the next intact
  // frame; `finished` comes only at the data's end. The samples are the
  // decoder's exact output: the core neither converts nor filters them.
  DecodeStatus (*read)(void* decoder, int16_t* out, uint32_t frames, uint32_t* decoded);

  // Ends the decoder and frees the instance.
  void (*close)(void* decoder);
};
