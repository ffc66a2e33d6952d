// Every pitched voice sounds the note it is given: single notes of each instrument, and a run
// of repeated sixteenths as the bass lines play them, measured to within 5 cents.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dsp_basics.h"
#include "instruments.h"
#include "stereo_buffer.h"

namespace {

// Magnitude of the windowed signal's spectrum at exactly `hz` (one frequency, evaluated
// directly), so a peak can be searched to a fraction of a cent.
double magnitude_at(const std::vector<float>& x, size_t from, size_t count, double hz) {
  std::complex<double> sum = 0.0;
  const std::complex<double> step = std::polar(1.0, -2.0 * pi * hz / sample_rate_hz);
  std::complex<double> rot = 1.0;
  for (size_t i = 0; i < count; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * pi * (static_cast<double>(i) + 0.5) /
                                          static_cast<double>(count));
    sum += rot * (w * x[from + i]);
    rot *= step;
    if ((i & 1023) == 0) rot /= std::abs(rot);
  }
  return std::abs(sum);
}

// The strongest frequency within a semitone of `expected`, in cents from it.
double cents_off(const std::vector<float>& x, double from_s, double to_s, double expected) {
  const size_t from = static_cast<size_t>(from_s * sample_rate_hz);
  const size_t count = static_cast<size_t>((to_s - from_s) * sample_rate_hz);
  auto at = [&](double cents) {
    return magnitude_at(x, from, count, expected * std::exp2(cents / 1200.0));
  };
  double best = 0.0, best_mag = -1.0;
  for (double c = -100.0; c <= 100.0; c += 5.0) {
    const double m = at(c);
    if (m > best_mag) best_mag = m, best = c;
  }
  double lo = best - 5.0, hi = best + 5.0;  // golden-section search around the best grid point
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  for (int k = 0; k < 30; ++k) {
    const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    if (at(a) > at(b)) hi = b;
    else lo = a;
  }
  return 0.5 * (lo + hi);
}

struct PitchCase {
  const char* name;
  Instrument voice;
  float note;
  double from_s, to_s;  // the stretch measured: past any pitch sweep, inside the note
};

}  // namespace

TEST(Pitch, EveryPitchedVoiceSoundsItsNote) {
  const PitchCase cases[] = {
      {"kick", Instrument::kick, 33.0f, 0.2, 0.6},  // its tone, after the pitch sweep
      {"boom", Instrument::boom, 33.0f, 0.4, 1.4},
      {"bass", Instrument::bass, 33.0f, 0.1, 1.1},
      {"bass high", Instrument::bass, 45.0f, 0.1, 1.1},
      {"acid", Instrument::acid, 45.0f, 0.1, 1.1},
      {"pad", Instrument::pad, 57.0f, 0.6, 1.6},
      {"stab", Instrument::stab, 60.0f, 0.01, 0.2},
      {"lead", Instrument::lead, 69.0f, 0.03, 0.17},
      {"pluck", Instrument::pluck, 69.0f, 0.02, 0.3},
      {"bell", Instrument::bell, 81.0f, 0.05, 1.05},
  };
  for (const PitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    NoteEvent n;
    n.start = 0;
    n.length = 2 * sample_rate_hz;
    n.note = c.note;
    n.velocity = 1.0f;
    n.clock_frame = 12345;
    StereoBuffer out(static_cast<size_t>(note_frames(c.voice, n)));
    render_note(c.voice, n, out, 7u);
    // Both channels: the stereo voices lean their detuned oscillators to either side.
    std::vector<float> mid(out.frames());
    for (size_t i = 0; i < mid.size(); ++i) mid[i] = out.left[i] + out.right[i];
    const double off = cents_off(mid, c.from_s, c.to_s, midi_to_hz(c.note));
    std::printf("%-10s note %4.0f: %+.2f cents\n", c.name, c.note, off);
    EXPECT_LT(std::fabs(off), 5.0);
  }
}

// Bass lines repeat a note every sixteenth. Each note must continue the wave of the one
// before: a voice that restarts its oscillators at every note turns the run into lines at
// multiples of the step rate, and the note sounds up to a quarter tone off.
TEST(Pitch, RepeatedSixteenthsStayInTune) {
  const double step_s = 60.0 / 177.4 / 4.0;  // the track's tempo
  for (Instrument voice : {Instrument::acid, Instrument::bass, Instrument::pluck}) {
    for (float note : {45.0f, 43.0f}) {  // A2 and G2
      SCOPED_TRACE(static_cast<int>(voice) * 1000 + static_cast<int>(note));
      StereoBuffer out(static_cast<size_t>(3.0 * sample_rate_hz));
      for (int k = 0; k < 32; ++k) {
        NoteEvent n;
        n.start = static_cast<int64_t>(std::llround(k * step_s * sample_rate_hz));
        n.clock_frame = n.start + 1105;
        n.length = static_cast<int64_t>(0.85 * step_s * sample_rate_hz);
        n.note = note;
        n.velocity = 0.8f;
        render_note(voice, n, out, static_cast<uint32_t>(k + 1));
      }
      const double off = cents_off(out.left, 0.2, 2.6, midi_to_hz(note));
      std::printf("voice %d note %.0f in sixteenths: %+.2f cents\n", static_cast<int>(voice), note,
                  off);
      EXPECT_LT(std::fabs(off), 5.0);
    }
  }
}
