/*
 * Turns one section's lines of the score into ScoreEvents, appended to a vector that all sections
 * share. A SectionWriter is built for each section. It takes its bar and step counts from the
 * tempo map and its chord names from the score's chord text. Each sequence_* function reads the
 * writer's score and calls add, which converts steps to PCM frames, ends held notes at the cut and
 * scales velocity by the section's level. Pads, bass and arpeggio skip bars without a chord, while
 * melodies play their absolute notes regardless. Events are pushed in call order, so the order of
 * calls fixes the order of the notes.
 */
#include "sequence_parts.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tempo_map.h"

// chord_names holds string views, so the text they point into has to live at least as long as the
// writer.
SectionWriter::SectionWriter(std::vector<ScoreEvent>& out, const SectionScore& s, int section_index)
    : events(out),
      score(s),
      section(section_index),
      bars(section_bars(section_index)),
      steps(section_steps(section_index)),
      chord_names(split_tokens(s.chords)) {}

// Worked example for a section of 29 beats: steps = 29 * 16 / 4 = 116 and bars = 8, so bar 0 holds
// min(16, 116) = 16 steps and bar 7 holds 116 - 112 = 4.
int SectionWriter::steps_in_bar(int bar) const {
  return std::min(steps_per_bar, steps - bar * steps_per_bar);
}

const std::string_view& SectionWriter::chord_name(int bar) const {
  // The chord list repeats: with four names, bar 5 uses name 1.
  return chord_names[static_cast<size_t>(bar) % chord_names.size()];
}

Chord SectionWriter::chord_at(int bar) const { return parse_chord(chord_name(bar)); }

float SectionWriter::brightness_at(double step) const {
  // u runs from 0 at the section's first step towards 1 at the cut, so with 128 steps, step 64
  // gets the value halfway between brightness_from and brightness_to.
  double u = step / steps;
  return static_cast<float>(score.brightness_from +
                            (score.brightness_to - score.brightness_from) * u);
}

void SectionWriter::add(Instrument instrument, double step, double length_steps, float note,
                        float velocity, float pan, float brightness) {
  auto frame = [&](double at) { return show_time_to_pcm_frame(step_time_s(section, at)); };
  // This check comes before any frame is computed, so a note at or past the cut adds nothing.
  if (step >= steps) return;
  // This relies on Instrument declaring every percussion voice at or before boom.
  const bool one_shot = instrument <= Instrument::boom;  // percussion: a hit, not a gate
  if (!one_shot) length_steps = std::min(length_steps, steps - step);
  NoteEvent n;
  n.start = frame(step);
  // The length is the difference of the two rounded frames rather than a rounded duration, so a
  // note ends on the same frame where a note starting at its end step begins. It is never less
  // than one frame.
  n.length = std::max<int64_t>(1, frame(step + length_steps) - frame(step));
  n.note = note;
  // The hits that mark a cut keep their full weight even where the section plays softly.
  const bool marks_cut = instrument == Instrument::crash || instrument == Instrument::boom;
  n.velocity = marks_cut ? velocity : velocity * score.level;
  n.pan = pan;
  n.brightness = brightness;
  events.push_back({instrument, n});
}

void sequence_cut_marks(SectionWriter& w) {
  const SectionScore& s = w.score;
  if (s.crash) w.add(Instrument::crash, 0, 1, 0, 1.0f, 0, 0.5f);
  if (s.boom) w.add(Instrument::boom, 0, 1, static_cast<float>(s.kick_note - 12), 1.0f, 0, 0.5f);
  if (s.riser_bars > 0) {
    // The riser ends exactly on the cut. For example, with 116 steps and riser_bars 2, it starts
    // at step 84 and runs 32 steps.
    double from = w.steps - s.riser_bars * steps_per_bar;
    w.add(Instrument::riser, from, s.riser_bars * steps_per_bar, 0, 1.0f, 0, 0.5f);
  }
}

void sequence_drums(SectionWriter& w, int bar) {
  const SectionScore& s = w.score;
  const double bar_step = bar * steps_per_bar;
  // Eight-bar phrases: a fill closes each one (and the section), a lighter cymbal opens the next.
  const bool phrase_end = bar == w.bars - 1 || (bar % 8 == 7 && bar + 2 < w.bars);
  const DrumPattern* drums =
      (phrase_end && s.fill) ? s.fill : (bar >= s.drums_from_bar ? s.drums : nullptr);
  // A short last bar plays the end of its fill (the roll into the cut), or the start of the beat.
  const int bar_steps = w.steps_in_bar(bar);
  // A 4-step last bar that plays the fill reads fill steps 12 to 15, the end of the roll. The beat
  // starts from step 0.
  const int from_step = (drums && drums == s.fill) ? steps_per_bar - bar_steps : 0;
  // A crash opens bars 8, 16 and so on, but only in sections that have both a beat and a fill and
  // only once the beat has started.
  if (bar > 0 && bar % 8 == 0 && s.drums && s.fill && bar >= s.drums_from_bar) {
    w.add(Instrument::crash, bar_step, 1, 0, 0.6f, 0, 0.5f);
  }
  if (drums) {
    struct Row {
      const char* text;
      Instrument voice;
      float pan;
    };
    const Row rows[] = {{drums->kick, Instrument::kick, 0.0f},
                        {drums->snare, Instrument::snare, 0.05f},
                        {drums->clap, Instrument::clap, -0.05f},
                        {drums->hat, Instrument::closed_hat, 0.35f},
                        {drums->open_hat, Instrument::open_hat, -0.35f}};
    for (const Row& r : rows) {
      std::string row = drum_row(r.text);
      for (int st = 0; st < bar_steps; ++st) {
        // drum_row throws unless the row is a full bar, so from_step + st never goes past step 15.
        float v = drum_velocity(row[static_cast<size_t>(from_step + st)]);
        const float note = r.voice == Instrument::kick ? static_cast<float>(s.kick_note) : 0.0f;
        if (v > 0.0f) w.add(r.voice, bar_step + st, 1, note, v, r.pan, 0.5f);
      }
    }
  } else if (bar == 0 && s.crash) {
    // In a section with no beat yet, a single kick sounds under the opening crash.
    w.add(Instrument::kick, 0, 1, static_cast<float>(s.kick_note), 1.0f, 0, 0.5f);
  }
}

void sequence_pads(SectionWriter& w, int bar) {
  const SectionScore& s = w.score;
  const Chord chord = w.chord_at(bar);
  if (!chord.present) return;
  const double bar_step = bar * steps_per_bar;
  // Held chords: one long note per run of equal chords, so the pad does not retrigger.
  if (s.pad > 0.0f && (bar == 0 || w.chord_name(bar) != w.chord_name(bar - 1))) {
    int run = 1;
    while (bar + run < w.bars && w.chord_name(bar + run) == w.chord_name(bar)) ++run;
    // Root, then the minor (3) or major (4) third, then the fifth, each placed at or above note
    // 55. The pad level serves as the velocity.
    for (int tone : {0, chord.minor ? 3 : 4, 7}) {
      w.add(Instrument::pad, bar_step, run * steps_per_bar,
            static_cast<float>(place_pitch_class(chord.root + tone, 55)), s.pad, 0,
            w.brightness_at(bar_step));
    }
  }
  // Chord hits.
  if (!s.stabs.empty()) {
    std::string row = drum_row(s.stabs[static_cast<size_t>(bar) % s.stabs.size()]);
    // All 16 steps are read even in a short last bar, because add drops any hit past the cut.
    for (int st = 0; st < steps_per_bar; ++st) {
      float v = drum_velocity(row[static_cast<size_t>(st)]);
      if (v <= 0.0f) continue;
      // Each hit is a four-note chord, with the octave added, placed at or above note 60. Each
      // note is 1.5 steps long.
      for (int tone : {0, chord.minor ? 3 : 4, 7, 12}) {
        w.add(Instrument::stab, bar_step + st, 1.5,
              static_cast<float>(place_pitch_class(chord.root + tone, 60)), v, 0,
              w.brightness_at(bar_step + st));
      }
    }
  }
}

void sequence_bass(SectionWriter& w, int bar) {
  const SectionScore& s = w.score;
  const Chord chord = w.chord_at(bar);
  if (!chord.present || s.bass.empty()) return;
  const double bar_step = bar * steps_per_bar;
  auto t = bar_tokens(s.bass[static_cast<size_t>(bar) % s.bass.size()]);
  // The bass root is placed at or above note 33, and the chord-relative tokens are measured from
  // it.
  const int root = place_pitch_class(chord.root, 33);
  for (size_t st = 0; st < t.size(); ++st) {
    // '-' continues the previous note and '.' is a rest, so neither starts a note.
    if (t[st] == "-" || t[st] == ".") continue;
    const double step = bar_step + static_cast<double>(st);
    // A token ending in '!' is accented at full velocity, and every other note plays at 0.8.
    float v = t[st].back() == '!' ? 1.0f : 0.8f;
    // Subtracting 0.15 steps leaves a short gap before the next note, so held notes do not run
    // into each other.
    w.add(s.bass_voice, step, held_steps(t, st) - 0.15,
          static_cast<float>(chord_tone(chord, root, t[st])), v, 0, w.brightness_at(step));
  }
}

void sequence_arpeggio(SectionWriter& w, int bar) {
  const SectionScore& s = w.score;
  const Chord chord = w.chord_at(bar);
  if (!chord.present || s.arp.empty() || bar < s.arp_from_bar) return;
  const double bar_step = bar * steps_per_bar;
  auto t = bar_tokens(s.arp[static_cast<size_t>(bar) % s.arp.size()]);
  // The arpeggio root sits an octave and a half above the bass, at or above note 57.
  const int root = place_pitch_class(chord.root, 57);
  for (size_t st = 0; st < t.size(); ++st) {
    if (t[st] == "-" || t[st] == ".") continue;
    const double step = bar_step + static_cast<double>(st);
    // Even steps pan left and odd steps pan right.
    float pan = (st % 2 == 0) ? -0.35f : 0.35f;
    w.add(Instrument::pluck, step, held_steps(t, st) * 0.8,
          static_cast<float>(chord_tone(chord, root, t[st])), 0.8f, pan, w.brightness_at(step));
  }
}

void sequence_melody(SectionWriter& w, const Bars& lines, int from_bar, Instrument voice,
                     bool doubled) {
  if (lines.empty()) return;
  for (int bar = from_bar; bar < w.bars; ++bar) {
    // The lines are counted from from_bar, so the first line plays at from_bar and the list then
    // repeats.
    auto t = bar_tokens(lines[static_cast<size_t>(bar - from_bar) % lines.size()]);
    for (size_t st = 0; st < t.size(); ++st) {
      int note = parse_note(t[st]);
      // Any token other than '-', '.' or a readable note stops the build with an error.
      if (t[st] != "-" && t[st] != "." && note < 0)
        throw std::runtime_error("bad note: " + std::string(t[st]));
      if (note < 0) continue;
      double step = bar * steps_per_bar + static_cast<double>(st);
      // Bells swap sides every four steps: steps 0 to 3 are at -0.3, steps 4 to 7 at +0.3, and so
      // on.
      float pan = voice == Instrument::bell ? ((st / 4) % 2 ? 0.3f : -0.3f) : 0.0f;
      w.add(voice, step, held_steps(t, st) - 0.2, static_cast<float>(note), 0.9f, pan,
            w.brightness_at(step));
      if (doubled) {
        // The double is an octave lower, softer and centred.
        w.add(voice, step, held_steps(t, st) - 0.2, static_cast<float>(note - 12), 0.6f, 0,
              w.brightness_at(step));
      }
    }
  }
}
