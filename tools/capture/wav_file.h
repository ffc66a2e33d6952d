#pragma once
// Writes 16-bit PCM WAV files (the capture's sound track).
#include <cstdint>
#include <string>

// `frames` frames of `channels` interleaved samples. False with `error` set when
// the file cannot be written completely.
bool write_wav(const std::string& path, const int16_t* samples, uint64_t frames, int channels,
               uint32_t sample_rate, std::string& error);
