// The synthesiser's building blocks: envelopes that follow their shape, oscillators without
// offset or runaway level, a filter that passes and stops what it should, reproducible noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "instruments.h"
#include "synth_parts.h"

TEST(Envelope, SteppedRunFollowsTheClosedForm) {
  const Adsr shapes[] = {
      {0.01f, 0.2f, 0.6f, 0.3f}, {0.45f, 1.0f, 0.85f, 0.9f}, {0.002f, 0.16f, 0.0f, 0.05f}};
  for (const Adsr& a : shapes) {
    const double gate_s = 0.8;
    AdsrRun run(a, static_cast<int64_t>(gate_s * sample_rate_hz));
    for (int64_t i = 0; i < static_cast<int64_t>(2.0 * sample_rate_hz); ++i) {
      float stepped = run.next();
      float exact = a.level(static_cast<double>(i) / sample_rate_hz, gate_s);
      ASSERT_NEAR(stepped, exact, 5e-3) << "frame " << i << " attack " << a.attack_s;
    }
  }
}

TEST(Oscillators, StayInRangeWithoutOffset) {
  for (double hz : {55.0, 440.0, 3520.0}) {
    SawOsc saw;
    SquareOsc square;
    double saw_sum = 0.0, square_sum = 0.0, peak = 0.0;
    const int n = sample_rate_hz;  // one second: a whole number of cycles for these pitches
    for (int i = 0; i < n; ++i) {
      float s = saw.next(hz), q = square.next(hz);
      saw_sum += s;
      square_sum += q;
      peak = std::max({peak, std::fabs(static_cast<double>(s)), std::fabs(static_cast<double>(q))});
    }
    EXPECT_NEAR(saw_sum / n, 0.0, 0.01) << hz;
    EXPECT_NEAR(square_sum / n, 0.0, 0.01) << hz;
    EXPECT_LT(peak, 1.3) << hz;
    EXPECT_GT(peak, 0.9) << hz;
  }
}

TEST(Filter, LowPassKeepsTheBassAndStopsTheTreble) {
  auto level_through = [](double hz) {
    Svf f;
    f.set(500.0, 0.7071);
    SineOsc s;
    double peak = 0.0;
    for (int i = 0; i < sample_rate_hz / 2; ++i) {
      float y = f.run(s.next(hz)).low;
      if (i > sample_rate_hz / 4) peak = std::max(peak, std::fabs(static_cast<double>(y)));
    }
    return peak;
  };
  EXPECT_NEAR(level_through(50.0), 1.0, 0.02);
  EXPECT_NEAR(level_through(500.0), 0.7071, 0.03);  // -3 dB at the cutoff
  EXPECT_LT(level_through(5000.0), 0.02);           // two octaves-and-more down 12 dB each
}

TEST(voice_count, SameSeedSameSoundAndEveryVoiceMakesSound) {
  const Instrument all[] = {Instrument::kick,       Instrument::snare,    Instrument::clap,
                            Instrument::closed_hat, Instrument::open_hat, Instrument::crash,
                            Instrument::riser,      Instrument::boom,     Instrument::bass,
                            Instrument::acid,       Instrument::pad,      Instrument::stab,
                            Instrument::lead,       Instrument::pluck,    Instrument::bell};
  for (Instrument i : all) {
    NoteEvent n;
    n.length = sample_rate_hz / 4;
    n.note = 57.0f;
    StereoBuffer a(static_cast<size_t>(note_frames(i, n))), b(a.frames()), c(a.frames());
    render_note(i, n, a, 11);
    render_note(i, n, b, 11);
    render_note(i, n, c, 12);
    EXPECT_TRUE(a.left == b.left && a.right == b.right) << static_cast<int>(i);
    double energy = 0.0, peak = 0.0, tail = 0.0;
    // The last 5 ms are faded out by force; the 10 ms before them show whether the voice itself
    // had died away by then or would have been cut off.
    const size_t tail_from = a.frames() - sample_rate_hz * 15 / 1000,
                 tail_to = a.frames() - sample_rate_hz * 5 / 1000;
    for (size_t k = 0; k < a.frames(); ++k) {
      energy += a.left[k] * a.left[k] + a.right[k] * a.right[k];
      const double v = std::max(std::fabs(static_cast<double>(a.left[k])),
                                std::fabs(static_cast<double>(a.right[k])));
      peak = std::max(peak, v);
      if (k >= tail_from && k < tail_to) tail = std::max(tail, v);
    }
    EXPECT_GT(energy, 1.0) << static_cast<int>(i);
    EXPECT_LT(peak, 1.5) << static_cast<int>(i);
    EXPECT_LT(std::fabs(a.left.back()) + std::fabs(a.right.back()), 1e-3 * peak)
        << static_cast<int>(i);
    if (i != Instrument::riser) {  // the riser is meant to stop dead on the next downbeat
      EXPECT_LT(tail, 0.015 * peak) << static_cast<int>(i);
    }
  }
}
