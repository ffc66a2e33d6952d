#pragma once
// What the system's MP3 codec needs to be told before it decodes a byte, read
// from the stream itself: where the first audio frame starts, its layout and
// bit rate, where each further frame starts, and the encoder's delay and
// padding from a LAME tag (so that the codec's output can be trimmed exactly
// as a gapless decoder trims it). Plain byte arithmetic, no system calls.
#include <cstddef>
#include <cstdint>

struct Mp3FrameInfo {
  int version = 0;   // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
  int rate = 0;      // Hz
  int channels = 0;  // 1 or 2
  int bitrate_kbps = 0;
  uint32_t frame_bytes = 0;  // header included
  uint32_t samples = 0;      // per channel: 1152 (MPEG-1) or 576
};

// Reads the Layer III frame header at `bytes` (4 bytes at least). False for
// anything else: another layer, free format, reserved fields.
bool read_mp3_frame_header(const unsigned char* bytes, size_t available, Mp3FrameInfo* frame);

// The first offset at or after `from` where a Layer III frame with the same
// rate and channel count as `like` starts and is followed by another such
// frame (or by the data's end), so that a stray sync pattern inside damaged
// data is not taken for a frame. `size` when there is none.
size_t find_mp3_frame(const unsigned char* data, size_t size, size_t from,
                      const Mp3FrameInfo* like);

struct Mp3StreamLayout {
  size_t first_frame = 0;        // offset of the first audio frame (after tags and a LAME frame)
  Mp3FrameInfo frame;            // that frame's header
  bool gapless = false;          // a LAME tag gives the numbers below
  uint32_t encoder_delay = 0;    // samples per channel the encoder put in front
  uint32_t encoder_padding = 0;  // samples per channel it added at the end
  uint64_t total_samples = 0;    // per channel, of the music itself (when gapless)
};

// Skips an ID3v2 tag, finds the first frame, and reads a Xing/Info frame with
// a LAME tag if one comes first (that frame holds no audio and is skipped).
// False when the bytes hold no MPEG Layer III audio.
bool scan_mp3_stream(const unsigned char* data, size_t size, Mp3StreamLayout* layout);

// Samples every MPEG Layer III decoder puts in front of the audio (its
// synthesis filter bank), which a gapless decoder drops with the encoder delay.
constexpr uint32_t mp3_decoder_delay = 529;
