// Reading the score's texts: bars of step tokens, drum rows, chord names, note names and
// chord-relative tones. A text that does not read is a mistake in the score and throws.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The tokens of a text separated by spaces.
std::vector<std::string_view> split_tokens(std::string_view text);
// Step tokens of one bar; a bar that is not one bar of steps long throws.
std::vector<std::string_view> bar_tokens(const char* text);
// A drum row's step characters, the grouping spaces removed; throws unless one bar long.
std::string drum_row(const char* text);
// 'X' accent, 'x' hit, 'o' ghost, anything else 0.
float drum_velocity(char c);
// Length in steps of the note starting at token i: the following '-' tokens extend it.
int held_steps(const std::vector<std::string_view>& tokens, size_t i);
// Places pitch class `pc` as the lowest such note at or above `low`.
int place_pitch_class(int pc, int low);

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
