/*
 * Holds the out-of-line parts of the envelopes and the filter: AdsrRun's per-sample constants,
 * Adsr's closed-form level and Svf's coefficients for a cutoff.
 */
#include "synth_parts.h"

#include <algorithm>

// The attack lasts at least one frame, so the ramp in next never divides by zero, and the gate is
// never shorter than the attack. Each multiplier is exp(-1 / (tau * rate)), with tau floored at
// 0.1 ms.
AdsrRun::AdsrRun(const Adsr& a, int64_t gate_frames)
    : attack_frames_(std::max<int64_t>(1, static_cast<int64_t>(a.attack_s * sample_rate_hz))),
      gate_frames_(std::max(gate_frames, attack_frames_)),
      sustain_(a.sustain),
      decay_mul_(std::exp(-1.0 / (std::max(a.decay_s, 1e-4f) * sample_rate_hz))),
      release_mul_(std::exp(-1.0 / (std::max(a.release_s, 1e-4f) * sample_rate_hz))) {}

float Adsr::level(double t, double gate_s) const {
  auto held = [&](double u) -> double {
    if (u < attack_s) return u / attack_s;
    double d = u - attack_s;
    return sustain + (1.0 - sustain) * std::exp(-d / std::max(decay_s, 1e-4f));
  };
  if (t < 0.0) return 0.0f;
  if (t < gate_s) return static_cast<float>(held(t));
  double at_release = held(gate_s);
  return static_cast<float>(at_release * std::exp(-(t - gate_s) / std::max(release_s, 1e-4f)));
}

void Svf::set(double hz, double q) {
  // Clamping between 10 Hz and 0.45 times the sample rate keeps the tan argument below pi/2, so g
  // stays finite and positive.
  hz = std::clamp(hz, 10.0, sample_rate_hz * 0.45);
  double g = std::tan(pi * hz / sample_rate_hz);
  k = static_cast<float>(1.0 / q);
  a1 = static_cast<float>(1.0 / (1.0 + g * (g + k)));
  a2 = static_cast<float>(g) * a1;
  a3 = static_cast<float>(g) * a2;
}
