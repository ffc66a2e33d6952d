#pragma once
// libmpg123 reading MPEG audio straight from bytes in memory (no copy of the
// bytes: the decoder pulls one frame at a time through a reader over them) and
// producing 16-bit stereo at a fixed rate, whatever the data's own layout.
#include <cstddef>
#include <cstdint>

struct mpg123_handle_struct;

// Where the decoder's reader stands in the caller's bytes.
struct MemoryReader {
  const unsigned char* data;
  size_t size;
  size_t offset;
};

struct MemoryDecoder {
  mpg123_handle_struct* handle = nullptr;
  MemoryReader reader{};  // the decoder keeps its address: never move an open decoder
};

enum class DecodeStatus { more, finished };

// Opens `decoder` over the bytes and reads up to the first audio frame. False,
// with the decoder closed, when the bytes hold no MPEG audio or libmpg123
// cannot produce `rate` Hz stereo from them; *setup_failed tells a failing
// libmpg123 apart from bytes it does not understand.
bool open_memory_decoder(MemoryDecoder& decoder, const unsigned char* data, size_t size, long rate,
                         bool* setup_failed);

// Decodes up to `frames` stereo frames into `out`; *decoded receives how many.
// finished once the data has no more audio (or is damaged beyond resync).
DecodeStatus decode_frames(MemoryDecoder& decoder, int16_t* out, uint32_t frames, uint32_t* decoded);

void close_memory_decoder(MemoryDecoder& decoder);
