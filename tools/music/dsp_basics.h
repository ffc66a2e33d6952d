// Small shared pieces of the synthesiser: the rate, pitch helpers and a seeded noise source.
#pragma once
#include <cmath>
#include <cstdint>

constexpr int sample_rate_hz = 44100;
constexpr double pi = 3.14159265358979323846;

inline double midi_to_hz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }
inline double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }

// A tiny xorshift generator: the same seed gives the same noise on every machine,
// which keeps the rendered track (and so the asset) reproducible byte for byte.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  float next() {  // uniform in [-1, 1)
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(static_cast<int32_t>(state)) * (1.0f / 2147483648.0f);
  }
};
