// Encodes the rendered PCM with LAME into a bare constant-bit-rate MPEG-1 Layer III stream:
// 128 kbit/s joint stereo, no tag frames, no ID3, unity gain.
#pragma once
#include <cstdint>
#include <vector>

#include "stereo_buffer.h"

// The raw encoder output, before repacking (frames of 417 and 418 bytes).
std::vector<uint8_t> encode_mp3(const StereoBuffer& pcm);

// Everything the asset needs: encode, repack to padded frames, keep exactly `frames` frames.
std::vector<uint8_t> encode_asset_stream(const StereoBuffer& pcm, size_t frames);
