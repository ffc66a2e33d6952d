// The loudness meter, the peak estimate and the limiter on signals whose answers are known.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp_basics.h"
#include "mastering.h"

namespace {

StereoBuffer sine(double hz, double amplitude, double seconds, double phase = 0.0) {
  StereoBuffer b(static_cast<size_t>(seconds * sample_rate_hz));
  for (size_t i = 0; i < b.frames(); ++i) {
    float v = static_cast<float>(amplitude * std::sin(2.0 * pi * hz * i / sample_rate_hz + phase));
    b.left[i] = v;
    b.right[i] = v;
  }
  return b;
}

}  // namespace

TEST(Loudness, OneKilohertzSineReadsItsLevel) {
  // A 1 test_pitches_hz tone in both channels reads (almost exactly) its peak level in dBFS as
  // LUFS.
  for (double db : {-6.0, -20.0, -30.0}) {
    EXPECT_NEAR(integrated_loudness(sine(1000.0, db_to_gain(db), 5.0)), db, 0.2) << db;
  }
}

TEST(Loudness, GatesIgnoreSilenceAndLowBassCountsLess) {
  StereoBuffer tone = sine(1000.0, 0.1, 4.0);
  StereoBuffer padded(tone.frames() * 3);  // silence, tone, silence
  std::copy(tone.left.begin(), tone.left.end(),
            padded.left.begin() + static_cast<long>(tone.frames()));
  std::copy(tone.right.begin(), tone.right.end(),
            padded.right.begin() + static_cast<long>(tone.frames()));
  // Ungated, two thirds of silence would take 4.8 dB off; only the blocks at the edges count.
  EXPECT_NEAR(integrated_loudness(padded), integrated_loudness(tone), 0.5);
  EXPECT_LT(integrated_loudness(sine(30.0, 0.1, 4.0)), integrated_loudness(tone) - 3.0);
  EXPECT_LE(integrated_loudness(StereoBuffer(sample_rate_hz * 2)), -70.0);
}

TEST(TruePeak, FindsPeaksBetweenSamples) {
  // A quarter-rate sine sampled at 45 degrees never hits its crest on a sample.
  StereoBuffer b = sine(sample_rate_hz / 4.0, 0.5, 0.5, pi / 4.0);
  EXPECT_NEAR(sample_peak(b), 0.5 * std::sqrt(0.5), 1e-3);
  EXPECT_NEAR(true_peak_estimate(b), 0.5, 0.02);
}

TEST(Limiter, HoldsTheCeilingAndLeavesQuietPartsAlone) {
  StereoBuffer b = sine(220.0, 0.2, 2.0);
  for (size_t i = sample_rate_hz; i < b.frames(); ++i) {  // the second half is much too loud
    b.left[i] *= 8.0f;
    b.right[i] *= 6.0f;
  }
  StereoBuffer original = b;
  const float ceiling = static_cast<float>(db_to_gain(-3.0));
  apply_limiter(b, ceiling, 0.0015, 0.08);
  EXPECT_LE(sample_peak(b), ceiling * 1.0001);
  for (size_t i = 0; i < sample_rate_hz / 2; ++i) ASSERT_FLOAT_EQ(b.left[i], original.left[i]) << i;
  // Linked channels: the gain is the same on both sides.
  for (size_t i = sample_rate_hz; i < b.frames(); i += 997) {
    if (std::fabs(original.right[i]) > 0.1f) {
      EXPECT_NEAR(b.left[i] / original.left[i], b.right[i] / original.right[i], 1e-4);
    }
  }
}

TEST(Master, ReachesTheTargetLoudnessUnderTheCeiling) {
  StereoBuffer b = sine(440.0, 0.05, 6.0);
  for (size_t i = 0; i < b.frames(); i += sample_rate_hz / 4)
    b.left[i] = b.right[i] = 0.9f;  // clicks to limit
  master(b, -14.0, -2.0);
  EXPECT_NEAR(integrated_loudness(b), -14.0, 0.1);
  EXPECT_LE(sample_peak(b), db_to_gain(-2.0) * 1.0001);
}
