// Turns the encoder's output into the asset's exact shape: every frame padded to 418 bytes,
// unused bits cleared, and the first header made to read FF FB 92 40.
//
// The encoder alternates 417- and 418-byte frames and cannot be told to pad them all. Because
// a frame's audio data may begin in earlier frames (the bit reservoir), bytes cannot simply be
// appended to short frames: that would move data that later frames point back to. Instead the
// data areas are read as one continuous stream, each frame's own data is moved along by the
// number of short frames before it, and the stream is cut again into equal areas. Each frame's
// data then sits exactly as far back from its own frame as before, so the side information
// stays valid untouched and the audio decodes bit for bit the same.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

struct RepackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Repacks a constant-bit-rate MPEG-1 Layer III stream into padded frames and keeps the first
// `keep_frames` of them (all when 0). Throws RepackError on anything it cannot repack faithfully.
std::vector<uint8_t> repack_padded(std::span<const uint8_t> stream, size_t keep_frames = 0);
