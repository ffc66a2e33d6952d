#include "renderer.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "dsp_basics.h"
#include "effects.h"
#include "instruments.h"
#include "mastering.h"
#include "sequencer.h"
#include "tempo_map.h"

namespace {

// Where each instrument goes in the mix: its level, whether the kick pumps it, and how much
// of it feeds the room and the echo.
struct Channel {
  float gain;
  bool ducked;
  float reverb;
  float delay;
};

Channel channel_of(Instrument i) {
  switch (i) {
    case Instrument::kick:
      return {0.9f, false, 0.0f, 0.0f};
    case Instrument::snare:
      return {1.05f, false, 0.2f, 0.0f};
    case Instrument::clap:
      return {0.95f, false, 0.28f, 0.0f};
    case Instrument::closed_hat:
      return {0.95f, false, 0.04f, 0.0f};
    case Instrument::open_hat:
      return {0.6f, false, 0.1f, 0.0f};
    case Instrument::crash:
      return {0.8f, false, 0.2f, 0.0f};
    case Instrument::riser:
      return {0.3f, false, 0.3f, 0.15f};
    case Instrument::boom:
      return {0.9f, false, 0.45f, 0.0f};
    case Instrument::bass:
      return {0.7f, true, 0.0f, 0.0f};
    case Instrument::acid:
      return {0.75f, true, 0.06f, 0.18f};
    case Instrument::pad:
      return {0.5f, true, 0.35f, 0.0f};
    case Instrument::stab:
      return {0.95f, true, 0.25f, 0.12f};
    case Instrument::lead:
      return {1.3f, true, 0.22f, 0.28f};
    case Instrument::pluck:
      return {0.85f, true, 0.18f, 0.35f};
    case Instrument::bell:
      return {0.8f, false, 0.5f, 0.3f};
  }
  return {0.0f, false, 0.0f, 0.0f};
}

void add_scaled(StereoBuffer& bus, const StereoBuffer& note, int64_t at, float gain) {
  if (gain == 0.0f) return;
  const int64_t n = static_cast<int64_t>(note.frames());
  const int64_t begin = std::max<int64_t>(0, -at);
  const int64_t end = std::min<int64_t>(n, static_cast<int64_t>(bus.frames()) - at);
  for (int64_t i = begin; i < end; ++i) {
    bus.left[static_cast<size_t>(at + i)] += note.left[static_cast<size_t>(i)] * gain;
    bus.right[static_cast<size_t>(at + i)] += note.right[static_cast<size_t>(i)] * gain;
  }
}

// Raised-cosine gain from 0 to 1 over [from, to) frames; 0 before, 1 after.
float ramp(int64_t i, int64_t from, int64_t to) {
  if (i < from) return 0.0f;
  if (i >= to) return 1.0f;
  double u = static_cast<double>(i - from) / static_cast<double>(to - from);
  return static_cast<float>(0.5 - 0.5 * std::cos(pi * u));
}

// The four buses of the mix and the kicks that pump the ducked one.
struct Buses {
  StereoBuffer dry, ducked, room, echo;
  std::vector<int64_t> kicks;
  explicit Buses(size_t frames) : dry(frames), ducked(frames), room(frames), echo(frames) {}
};

// Plays every `stride`-th note starting at `first` onto `b`. Each note renders alone from
// frame 0 and then lands on the buses at its start; its noise seed is its place in the score,
// so the result does not depend on which thread plays it.
void play_notes(const std::vector<ScoreEvent>& events, size_t first, size_t stride, Buses& b) {
  for (size_t k = first; k < events.size(); k += stride) {
    const ScoreEvent& e = events[k];
    NoteEvent local = e.note;
    local.clock_frame = e.note.start;
    local.start = 0;
    StereoBuffer note(static_cast<size_t>(note_frames(e.instrument, local)));
    render_note(e.instrument, local, note, static_cast<uint32_t>(k + 1) * 2654435761u);
    const Channel c = channel_of(e.instrument);
    add_scaled(c.ducked ? b.ducked : b.dry, note, e.note.start, c.gain);
    add_scaled(b.room, note, e.note.start, c.gain * c.reverb);
    add_scaled(b.echo, note, e.note.start, c.gain * c.delay);
    if (e.instrument == Instrument::kick) b.kicks.push_back(e.note.start);
  }
}

void add_into(StereoBuffer& to, const StereoBuffer& from) {
  for (size_t i = 0; i < to.frames(); ++i) {
    to.left[i] += from.left[i];
    to.right[i] += from.right[i];
  }
}

}  // namespace

StereoBuffer render_track() {
  const size_t frames = static_cast<size_t>(pcm_frames);
  const std::vector<ScoreEvent> events = sequence_track();

  // Two fixed halves of the score on two threads, summed in a fixed order: the same samples
  // on every run.
  Buses a(frames), b(frames);
  std::thread helper([&] { play_notes(events, 1, 2, b); });
  play_notes(events, 0, 2, a);
  helper.join();
  StereoBuffer& dry = a.dry;
  StereoBuffer& ducked = a.ducked;
  StereoBuffer& room = a.room;
  StereoBuffer& echo = a.echo;
  add_into(dry, b.dry);
  add_into(ducked, b.ducked);
  add_into(room, b.room);
  add_into(echo, b.echo);
  std::vector<int64_t> kicks = a.kicks;
  kicks.insert(kicks.end(), b.kicks.begin(), b.kicks.end());
  b = Buses(0);

  std::sort(kicks.begin(), kicks.end());
  apply_ducking(ducked, kicks, 0.55f, 0.09);
  // A dotted eighth at the main tempo: the echoes fall between the beats.
  apply_ping_pong_delay(echo, 0.75 * 60.0 / main_bpm(), 0.4f);
  apply_reverb(room, 0.82f, 0.35f);

  StereoBuffer mix(frames);
  for (size_t i = 0; i < frames; ++i) {
    mix.left[i] = dry.left[i] + ducked.left[i] + 2.4f * room.left[i] + 0.55f * echo.left[i];
    mix.right[i] = dry.right[i] + ducked.right[i] + 2.4f * room.right[i] + 0.55f * echo.right[i];
  }
  apply_high_pass(mix, 28.0);
  // The encoder drops the top octave's air at this bit rate anyway; taking it out here keeps the
  // decoded track at the level (and the loudness) the mastering gave it.
  apply_low_pass(mix, 15500.0);
  // Everything below 150 Hz in the middle (the crossover sits a little higher, so the side
  // is well down by then): the kick and the bass hit both speakers alike.
  apply_mono_below(mix, 220.0);

  master(mix, track_target_lufs, track_ceiling_dbfs);

  // Silence at both ends: nothing in the encoder's first frame (its header is fixed up later),
  // and a last fade so the closing chord and its room die away completely.
  const int64_t in_from = samples_per_mp3_frame, in_to = in_from + sample_rate_hz / 5;
  const int64_t out_from = show_time_to_pcm_frame(track_seconds() - 2.6);
  const int64_t out_to = show_time_to_pcm_frame(track_seconds() - 0.15);
  for (size_t i = 0; i < frames; ++i) {
    const int64_t f = static_cast<int64_t>(i);
    float g = ramp(f, in_from, in_to) * (1.0f - ramp(f, out_from, out_to));
    mix.left[i] *= g;
    mix.right[i] *= g;
  }
  return mix;
}
