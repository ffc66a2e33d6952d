#pragma once
// Test material for the sound tests: small MP3 files encoded here with LAME,
// libmpg123's own decoding of them, and the files SDL's disk driver writes.
#include <cstdint>
#include <string>
#include <vector>

struct ToneSpec {
  int rate;      // Hz of the encoded data
  int channels;  // 1 or 2
  double seconds;
  double frequency;  // Hz of the left channel; the right one is 1.5 times higher
};

// An MP3 (MPEG audio with a LAME tag) of a sine tone.
std::vector<unsigned char> encode_tone_mp3(const ToneSpec& tone);

// A copy of `mp3` with `junk_bytes` of bytes that are no MPEG audio inserted
// at its middle: damage far longer than one frame.
std::vector<unsigned char> with_junk_in_the_middle(const std::vector<unsigned char>& mp3,
                                                   size_t junk_bytes);

// libmpg123's decoding of `mp3` as interleaved 16-bit stereo at `rate` Hz,
// reached by its feed interface (another path than the library's reader).
std::vector<int16_t> decode_reference(const std::vector<unsigned char>& mp3, long rate);

// Milliseconds of `frames` stereo frames at `rate`, rounded down.
uint32_t frames_to_ms(uint64_t frames, uint32_t rate);

// A path under the test temp folder that no other test process uses.
std::string unique_temp_path(const std::string& stem);

// The interleaved 16-bit samples of a raw file (empty if there is none).
std::vector<int16_t> read_raw_samples(const std::string& path);

// Chooses SDL's audio driver for the next sound_init; for "disk" also the file
// it writes and its delay per buffer (-1: SDL's own, the buffer's length).
void use_sdl_driver(const char* driver, const std::string& disk_file = "", int disk_delay_ms = -1);
