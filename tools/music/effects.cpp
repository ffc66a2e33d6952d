/*
 * Whole-bus processors that rewrite a StereoBuffer in place in one pass. The reverb gives each
 * channel its own bank of combs and all-passes, the delay reuses the cleared bus as its echo
 * memory, the ducker builds a gain curve from kick frames before applying it, and the filters run
 * an Svf per channel or on the side signal. Nothing persists between calls; each starts from
 * silent state.
 */
#include "effects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp_basics.h"
#include "synth_parts.h"

namespace {

// A feedback delay of line.size() frames with a one-pole low-pass (store) inside the loop: damp 0
// feeds echoes back unfiltered, values near 1 darken each pass.
struct Comb {
  std::vector<float> line;
  size_t pos = 0;
  float store = 0.0f;
  explicit Comb(size_t n) : line(n, 0.0f) {}
  float run(float x, float feedback, float damp) {
    float y = line[pos];
    store = y * (1.0f - damp) + store * damp;
    line[pos] = x + store * feedback;
    if (++pos == line.size()) pos = 0;
    return y;
  }
};

struct AllPass {
  std::vector<float> line;
  size_t pos = 0;
  explicit AllPass(size_t n) : line(n, 0.0f) {}
  float run(float x) {
    float b = line[pos];
    line[pos] = x + b * 0.5f;
    if (++pos == line.size()) pos = 0;
    return b - x;
  }
};

void reverb_channel(std::vector<float>& io, int spread, float room_size, float damping) {
  // Mutually prime delay lengths tuned at 44.1 test_pitches_hz; the right channel is offset by
  // `spread`.
  static constexpr std::array<int, 8> comb_lengths = {1116, 1188, 1277, 1356,
                                                      1422, 1491, 1557, 1617};
  static constexpr std::array<int, 4> all_pass_lengths = {556, 441, 341, 225};
  std::vector<Comb> combs;
  std::vector<AllPass> passes;
  for (int n : comb_lengths) combs.emplace_back(static_cast<size_t>(n + spread));
  for (int n : all_pass_lengths) passes.emplace_back(static_cast<size_t>(n + spread));
  // room_size 0 gives feedback 0.7, 0.5 gives 0.84, 1 gives 0.98; keep it within 0..1 so feedback
  // stays below 1.
  const float feedback = 0.7f + 0.28f * room_size;
  for (float& s : io) {
    // Scaled down because eight comb outputs are summed; the result replaces the sample, leaving
    // no dry signal.
    float x = s * 0.015f;
    float y = 0.0f;
    for (Comb& c : combs) y += c.run(x, feedback, damping);
    for (AllPass& a : passes) y = a.run(y);
    s = y;
  }
}

}  // namespace

void apply_reverb(StereoBuffer& bus, float room_size, float damping) {
  reverb_channel(bus.left, 0, room_size, damping);
  reverb_channel(bus.right, 23, room_size, damping);
}

void apply_ping_pong_delay(StereoBuffer& bus, double delay_s, float feedback) {
  const size_t d = static_cast<size_t>(delay_s * sample_rate_hz);
  const size_t n = bus.frames();
  // The dry input is copied because the bus is cleared and then serves as the feedback memory:
  // bus.right[i - d] is right output written d frames earlier.
  std::vector<float> in_l = bus.left, in_r = bus.right;
  std::fill(bus.left.begin(), bus.left.end(), 0.0f);
  std::fill(bus.right.begin(), bus.right.end(), 0.0f);
  // Each repeat passes a gentle low-pass, so the echoes recede instead of ringing.
  float lp_l = 0.0f, lp_r = 0.0f;
  // The first d frames stay silent; the first echo lands on the left at d, its repeat on the right
  // at 2d, then the left at 3d, each scaled by feedback and filtered again.
  for (size_t i = d; i < n; ++i) {
    // Left hears the dry mono sum and what came back from the right; right hears the left.
    float to_l = 0.5f * (in_l[i - d] + in_r[i - d]) + feedback * bus.right[i - d];
    float to_r = feedback * bus.left[i - d];
    lp_l += 0.45f * (to_l - lp_l);
    lp_r += 0.45f * (to_r - lp_r);
    bus.left[i] = lp_l;
    bus.right[i] = lp_r;
  }
}

void apply_ducking(StereoBuffer& bus, const std::vector<int64_t>& kick_frames, float depth,
                   double recover_s) {
  const size_t n = bus.frames();
  std::vector<float> gain(n, 1.0f);
  const int64_t attack = static_cast<int64_t>(0.004 * sample_rate_hz);
  const int64_t span = static_cast<int64_t>(recover_s * 5.0 * sample_rate_hz);
  for (int64_t k : kick_frames) {
    for (int64_t j = -attack; j < span; ++j) {
      int64_t i = k + j;
      if (i < 0 || i >= static_cast<int64_t>(n)) continue;
      // env ramps linearly from 0 to 1 over the 4 ms before the kick, so full depth falls exactly
      // on it, then decays as exp(-j / recover). With depth 0.6 the gain is 0.4 at the kick and
      // about 0.78 one recover_s later.
      double env = j < 0 ? static_cast<double>(j + attack) / attack
                         : std::exp(-static_cast<double>(j) / (recover_s * sample_rate_hz));
      float g = static_cast<float>(1.0 - depth * env);
      // Overlapping kicks keep the lower gain instead of multiplying, so the bus never dips below
      // 1 - depth.
      gain[static_cast<size_t>(i)] = std::min(gain[static_cast<size_t>(i)], g);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    bus.left[i] *= gain[i];
    bus.right[i] *= gain[i];
  }
}

void apply_mono_below(StereoBuffer& bus, double hz) {
  Svf a, b;
  a.set(hz, 0.5412);  // two stages with these Q make a fourth-order Butterworth
  b.set(hz, 1.3066);
  for (size_t i = 0; i < bus.frames(); ++i) {
    // Only the side signal is high-passed, so below hz both channels converge on the mid, while
    // above it L and R return as they were.
    const float mid = 0.5f * (bus.left[i] + bus.right[i]);
    const float side = b.run(a.run(0.5f * (bus.left[i] - bus.right[i])).high).high;
    bus.left[i] = mid + side;
    bus.right[i] = mid - side;
  }
}

namespace {

// One Butterworth-tuned filter per channel over the whole bus, keeping the
// output that `pick` names (low or high pass).
void filter_bus(StereoBuffer& bus, double hz, float Svf::Out::*pick) {
  Svf l, r;
  l.set(hz, 0.7071);
  r.set(hz, 0.7071);
  for (size_t i = 0; i < bus.frames(); ++i) {
    bus.left[i] = l.run(bus.left[i]).*pick;
    bus.right[i] = r.run(bus.right[i]).*pick;
  }
}

}  // namespace

void apply_low_pass(StereoBuffer& bus, double hz) { filter_bus(bus, hz, &Svf::Out::low); }

void apply_high_pass(StereoBuffer& bus, double hz) { filter_bus(bus, hz, &Svf::Out::high); }
