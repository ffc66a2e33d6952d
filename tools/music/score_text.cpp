/*
 * Helpers that turn the score's text notation into numbers. They split space-separated step tokens
 * and check that a bar or drum row has steps_per_bar steps. They map drum characters to
 * velocities, count held "-" steps, and parse chord names, note names and chord-tone degrees into
 * pitch classes or note numbers. Bar, row, chord and tone parsers throw std::runtime_error on
 * malformed text, while parse_note returns -1.
 */
#include "score_text.h"

#include <cctype>
#include <stdexcept>

#include "tempo_map.h"

std::vector<std::string_view> split_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

std::vector<std::string_view> bar_tokens(const char* text) {
  // The returned views point into text, so text must outlive them.
  std::vector<std::string_view> t = split_tokens(text);
  if (t.size() != steps_per_bar)
    throw std::runtime_error(std::string("bar is not 16 steps: ") + text);
  return t;
}

std::string drum_row(const char* text) {
  std::string row;
  // Every space is dropped, so each remaining character is exactly one step.
  for (const char* p = text; *p; ++p) {
    if (*p != ' ') row.push_back(*p);
  }
  if (row.size() != steps_per_bar)
    throw std::runtime_error(std::string("drum row is not 16 steps: ") + text);
  return row;
}

float drum_velocity(char c) {
  switch (c) {
    case 'X':
      return 1.0f;
    case 'x':
      return 0.75f;
    case 'o':
      return 0.35f;
    // Any other character, such as '.', is a rest with velocity 0.
    default:
      return 0.0f;
  }
}

int held_steps(const std::vector<std::string_view>& tokens, size_t i) {
  int len = 1;
  while (i + len < tokens.size() && tokens[i + len] == "-") ++len;
  return len;
}

// The double modulo keeps the remainder non-negative, so the result lies in [low, low + 11]: pc 2
// with low 5 gives ((−3 % 12) + 12) % 12 = 9, then 5 + 9 = 14.
int place_pitch_class(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

Chord parse_chord(std::string_view name) {
  Chord c;
  // An empty name or "." returns the default Chord without setting present.
  if (name.empty() || name == ".") return c;
  static constexpr int letter_classes[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') throw std::runtime_error("bad chord: " + std::string(name));
  c.present = true;
  c.root = letter_classes[letter - 'A'];
  size_t i = 1;
  if (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
    // A flat adds 11 so the sum stays non-negative before % 12: Cb gives (0 + 11) % 12 = 11.
    c.root = (c.root + (name[i] == '#' ? 1 : 11)) % 12;
    ++i;
  }
  // Only an 'm' right after the letter or accidental marks minor, and anything after it is
  // ignored, so "Am7" parses as A minor.
  c.minor = i < name.size() && name[i] == 'm';
  return c;
}

int parse_note(std::string_view token) {
  if (token.size() < 2) return -1;
  static constexpr int letter_classes[7] = {9, 11, 0, 2, 4, 5, 7};
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(token[0])));
  if (letter < 'a' || letter > 'g') return -1;
  int pc = letter_classes[letter - 'a'];
  size_t i = 1;
  if (token[i] == '#' || token[i] == 'b') {
    // pc may become −1 (cb) or 12 (b#); the octave arithmetic below absorbs this, so "cb4" gives
    // 60 − 1 = 59.
    pc += token[i] == '#' ? 1 : -1;
    ++i;
  }
  // Exactly one octave digit must end the token, which limits octaves to 0–9.
  if (i + 1 != token.size() || !std::isdigit(static_cast<unsigned char>(token[i]))) return -1;
  int octave = token[i] - '0';
  // Octave 4 starts at 60, so "c4" gives 60 and "a4" gives 69.
  return 12 * (octave + 1) + pc;
}

int chord_tone(const Chord& chord, int root_note, std::string_view token) {
  std::string_view t = token;
  // A trailing '!' is accepted and ignored here.
  if (!t.empty() && t.back() == '!') t.remove_suffix(1);
  const int third = chord.minor ? 3 : 4;
  if (t == "0") return root_note - 12;
  if (t == "1") return root_note;
  // With root_note 57 and a minor chord, "3" gives 60, "10" gives 72 and "12" gives 76.
  if (t == "3") return root_note + third;
  if (t == "5") return root_note + 7;
  if (t == "7") return root_note + 10;
  if (t == "8") return root_note + 12;
  if (t == "10") return root_note + 12 + third;
  if (t == "12") return root_note + 19;
  throw std::runtime_error("bad chord tone: " + std::string(token));
}
