// The parts of a section, each turning its lines of the score into timed notes: drums (with
// the hits that mark the cut), pads (held chords and chord hits), bass, arpeggio and melody.
// The section's driver calls the bar-wise parts bar by bar, in this order, and the melodies
// after the bars; the order of the notes is part of the sound (it seeds the noise voices).
#pragma once
#include <string_view>
#include <vector>

#include "composition.h"
#include "instruments.h"
#include "score_text.h"

struct ScoreEvent {
  Instrument instrument;
  NoteEvent note;
};

// One section being written: where its steps fall, how loud it plays, its chords.
struct SectionWriter {
  std::vector<ScoreEvent>& events;
  const SectionScore& score;
  int section = 0;
  int bars = 0;   // the short last bar included
  int steps = 0;  // sixteenth steps up to the next cut
  std::vector<std::string_view> chord_names;

  SectionWriter(std::vector<ScoreEvent>& out, const SectionScore& s, int section_index);
  // Steps the bar holds: 16, or fewer in a short last bar.
  int steps_in_bar(int bar) const;
  const std::string_view& chord_name(int bar) const;
  Chord chord_at(int bar) const;
  // The filter opening at a step, moving from the section's first to its last value.
  float brightness_at(double step) const;
  // Adds a note; notes that would start at or after the cut are dropped, and held notes end
  // at the cut (their release rings on into the next section).
  void add(Instrument instrument, double step, double length_steps, float note, float velocity,
           float pan, float brightness);
};

void sequence_cut_marks(SectionWriter& w);
void sequence_drums(SectionWriter& w, int bar);
void sequence_pads(SectionWriter& w, int bar);
void sequence_bass(SectionWriter& w, int bar);
void sequence_arpeggio(SectionWriter& w, int bar);
// Melodies are absolute notes, so they also play over bars without harmony.
void sequence_melody(SectionWriter& w, const Bars& lines, int from_bar, Instrument voice,
                     bool doubled);
