#pragma once
// Writes 16-bit PCM WAV files (the capture's sound track).
#include <cstdint>
#include <functional>
#include <string>

// A RIFF size field is 32 bits: the longest stream of 16-bit samples a WAV
// file holds, in frames of `channels` samples.
constexpr uint64_t max_wav_frames(int channels) {
  return (0xffffffffull - 36) / (static_cast<uint64_t>(channels) * 2);
}

// Fills `out` with the next `count` frames (interleaved); false to give up.
using WavFill = std::function<bool(int16_t* out, uint64_t count)>;

// `frames` frames of `channels` interleaved samples, taken from `fill` a piece
// at a time. False with `error` set when the file cannot be written completely
// or `fill` gives up.
bool write_wav(const std::string& path, uint64_t frames, int channels, uint32_t sample_rate,
               const WavFill& fill, std::string& error);

// The same from samples held in memory.
bool write_wav(const std::string& path, const int16_t* samples, uint64_t frames, int channels,
               uint32_t sample_rate, std::string& error);
