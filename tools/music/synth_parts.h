// Building blocks every voice is made of: band-limited oscillators, envelopes and a filter.
#pragma once
#include "dsp_basics.h"

// Residual of a band-limited step at a discontinuity, t in [0, 1) being the phase.
inline double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Sawtooth with a polyBLEP correction at the wrap, so high notes do not alias into hiss.
struct SawOsc {
  double phase = 0.0;
  float next(double hz) {
    double dt = hz * (1.0 / sample_rate_hz);
    double v = 2.0 * phase - 1.0 - poly_blep(phase, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return static_cast<float>(v);
  }
};

// Square made from the same corrected edges (both the rising and the falling one).
struct SquareOsc {
  double phase = 0.0;
  float next(double hz) {
    double dt = hz * (1.0 / sample_rate_hz);
    double v = phase < 0.5 ? 1.0 : -1.0;
    v += poly_blep(phase, dt);
    double half = phase < 0.5 ? phase + 0.5 : phase - 0.5;
    v -= poly_blep(half, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return static_cast<float>(v);
  }
};

struct SineOsc {
  double phase = 0.0;
  float next(double hz) {
    float v = static_cast<float>(std::sin(2.0 * pi * phase));
    phase += hz / sample_rate_hz;
    phase -= std::floor(phase);
    return v;
  }
};

// Attack / decay / sustain / release with a linear attack and exponential decay and release.
// The gate length is known in advance, so the level is a function of time alone.
struct Adsr {
  float attack_s, decay_s, sustain, release_s;
  // Level at t seconds after note-on for a note held gate_s seconds.
  float level(double t, double gate_s) const;
  // Seconds after note-off until the level is negligible.
  double tail_s() const { return release_s * 7.0; }
};

// The same envelope stepped sample by sample with multiplications instead of exponentials:
// the voices call it for every sample, so it must be cheap.
class AdsrRun {
 public:
  AdsrRun(const Adsr& a, int64_t gate_frames);
  float next() {
    float v;
    if (i_ < attack_frames_) {
      v = static_cast<float>(static_cast<double>(i_) / attack_frames_);
      held_ = v;
    } else if (i_ < gate_frames_) {
      decay_ *= decay_mul_;
      v = static_cast<float>(sustain_ + (1.0 - sustain_) * decay_);
      held_ = v;
    } else {
      held_ *= release_mul_;
      v = static_cast<float>(held_);
    }
    ++i_;
    return v;
  }

 private:
  int64_t i_ = 0, attack_frames_, gate_frames_;
  double sustain_, decay_ = 1.0, held_ = 0.0, decay_mul_, release_mul_;
};

// exp(-t / tau) stepped by one multiplication a sample.
struct Decay {
  double value = 1.0, mul;
  explicit Decay(double tau_s) : mul(std::exp(-1.0 / (tau_s * sample_rate_hz))) {}
  float next() {
    float v = static_cast<float>(value);
    value *= mul;
    return v;
  }
};

// Topology-preserving state-variable filter: stays stable when the cutoff moves every sample.
struct Svf {
  float ic1 = 0.0f, ic2 = 0.0f;
  float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
  void set(double hz, double q);
  struct Out {
    float low, band, high;
  };
  Out run(float x) {
    float v3 = x - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    return {v2, v1, x - k * v1 - v2};
  }
};

// Gentle saturation that keeps unity slope near zero.
inline float soft_clip(float x) { return std::tanh(x); }
