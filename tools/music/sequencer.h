// Turns the score into timed notes: reads the pattern texts bar by bar, places every step on
// the tempo map and says which instrument plays it.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "instruments.h"

namespace music {

struct ScoreEvent {
  Instrument instrument;
  NoteEvent note;
};

// A chord's root (MIDI pitch class 0..11) and whether its third is minor; absent for ".".
struct Chord {
  bool present = false;
  int root = 0;
  bool minor = false;
};
Chord parse_chord(std::string_view name);
// MIDI note of a melody token such as "a4", "c#5" or "bb3"; -1 if it is not a note.
int parse_note(std::string_view token);
// Pitch of a chord-relative token ("1", "10", "7"...) with the chord's root placed at `root_note`.
int chord_tone(const Chord& chord, int root_note, std::string_view token);

// Every note of the track, in no particular order.
std::vector<ScoreEvent> sequence_track();

}  // namespace music
