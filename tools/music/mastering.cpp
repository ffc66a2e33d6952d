#include "mastering.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "dsp_basics.h"

namespace {

struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0.0, z2 = 0.0;
  double run(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The two K-weighting stages (a high shelf for the head, a high-pass for the ear), designed by
// the bilinear transform from their analogue parameters at our rate.
Biquad k_shelf() {
  const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
  const double k = std::tan(pi * f0 / sample_rate_hz);
  const double vh = std::pow(10.0, gain_db / 20.0), vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}
Biquad k_high_pass() {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(pi * f0 / sample_rate_hz);
  const double a0 = 1.0 + k / q + k * k;
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

}  // namespace

double integrated_loudness(const StereoBuffer& pcm) {
  const size_t n = pcm.frames();
  const size_t step = sample_rate_hz / 10;  // 100 ms: blocks of 400 ms overlap by 75 %
  std::vector<double> power;  // K-weighted mean square per 100 ms, both channels summed
  {
    Biquad sl = k_shelf(), hl = k_high_pass(), sr = k_shelf(), hr = k_high_pass();
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
      double l = hl.run(sl.run(pcm.left[i])), r = hr.run(sr.run(pcm.right[i]));
      acc += l * l + r * r;
      if ((i + 1) % step == 0) {
        power.push_back(acc / step);
        acc = 0.0;
      }
    }
  }
  std::vector<double> blocks;
  for (size_t i = 3; i < power.size(); ++i)
    blocks.push_back((power[i - 3] + power[i - 2] + power[i - 1] + power[i]) / 4.0);
  auto lufs = [](double p) { return -0.691 + 10.0 * std::log10(std::max(p, 1e-20)); };
  auto gated_mean = [&](double gate) {
    double sum = 0.0;
    int count = 0;
    for (double b : blocks) {
      if (lufs(b) > gate) {
        sum += b;
        ++count;
      }
    }
    return count ? sum / count : 0.0;
  };
  double above_absolute = gated_mean(-70.0);
  if (above_absolute <= 0.0) return -100.0;
  return lufs(gated_mean(lufs(above_absolute) - 10.0));
}

double sample_peak(const StereoBuffer& pcm) {
  double peak = 0.0;
  for (size_t i = 0; i < pcm.frames(); ++i) {
    peak = std::max({peak, static_cast<double>(std::fabs(pcm.left[i])),
                     static_cast<double>(std::fabs(pcm.right[i]))});
  }
  return peak;
}

double true_peak_estimate(const StereoBuffer& pcm) {
  // Windowed-sinc interpolation at the three in-between positions of 4x oversampling.
  constexpr int half_taps = 12;
  double taps[3][2 * half_taps];
  for (int phase = 1; phase <= 3; ++phase) {
    for (int k = 0; k < 2 * half_taps; ++k) {
      double x = (k - half_taps + 1) - phase / 4.0;
      double sinc = std::sin(pi * x) / (pi * x);
      double window = 0.5 + 0.5 * std::cos(pi * x / half_taps);
      taps[phase - 1][k] = sinc * window;
    }
  }
  double peak = sample_peak(pcm);
  for (const std::vector<float>* ch : {&pcm.left, &pcm.right}) {
    const std::vector<float>& s = *ch;
    for (size_t i = half_taps; i + half_taps < s.size(); ++i) {
      if (std::fabs(s[i]) < peak * 0.5) continue;  // only loud places can hold the peak
      for (int p = 0; p < 3; ++p) {
        double v = 0.0;
        for (int k = 0; k < 2 * half_taps; ++k) v += taps[p][k] * s[i + k - half_taps + 1];
        peak = std::max(peak, std::fabs(v));
      }
    }
  }
  return peak;
}

void apply_limiter(StereoBuffer& pcm, float ceiling, double lookahead_s, double release_s) {
  const size_t n = pcm.frames();
  const size_t look = std::max<size_t>(1, static_cast<size_t>(lookahead_s * sample_rate_hz));
  std::vector<float> need(n);
  for (size_t i = 0; i < n; ++i) {
    float a = std::max(std::fabs(pcm.left[i]), std::fabs(pcm.right[i]));
    need[i] = a > ceiling ? ceiling / a : 1.0f;
  }
  // Minimum of the requirement over the coming `look` frames (monotonic deque).
  std::vector<float> ahead(n);
  std::deque<size_t> q;
  for (size_t j = n; j-- > 0;) {
    while (!q.empty() && need[q.back()] >= need[j]) q.pop_back();
    q.push_back(j);
    while (q.front() >= j + look) q.pop_front();
    ahead[j] = need[q.front()];
  }
  // Release slowly, never above what is needed ahead.
  const float rel = static_cast<float>(1.0 - std::exp(-1.0 / (release_s * sample_rate_hz)));
  float g = 1.0f;
  for (size_t i = 0; i < n; ++i) {
    g = std::min(ahead[i], g + (1.0f - g) * rel);
    ahead[i] = g;
  }
  // Averaging over the last `look` frames turns each step down into a ramp; every frame in the
  // average already covered the current frame's peak, so the ceiling still holds.
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    sum += ahead[i];
    if (i >= look) sum -= ahead[i - look];
    size_t count = std::min(i + 1, look);
    float gain = static_cast<float>(sum / count);
    if (i + 1 < look) gain = std::min(gain, ahead[i]);
    pcm.left[i] *= gain;
    pcm.right[i] *= gain;
  }
}

void master(StereoBuffer& pcm, double target_lufs, double ceiling_dbfs) {
  const float ceiling = static_cast<float>(db_to_gain(ceiling_dbfs));
  StereoBuffer mix = pcm;
  double gain_db = target_lufs - integrated_loudness(mix);
  for (int pass = 0; pass < 3; ++pass) {
    pcm = mix;
    const float g = static_cast<float>(db_to_gain(gain_db));
    for (size_t i = 0; i < pcm.frames(); ++i) {
      pcm.left[i] *= g;
      pcm.right[i] *= g;
    }
    apply_limiter(pcm, ceiling, 0.0015, 0.08);
    double error = target_lufs - integrated_loudness(pcm);
    if (std::fabs(error) < 0.05) break;
    gain_db += error;
  }
}
