#include "sequencer.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "composition.h"
#include "tempo_map.h"

namespace music {

namespace {

std::vector<std::string_view> split(std::string_view text) {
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

// Step tokens of one bar; a bar that is not 16 steps long is a mistake in the score.
std::vector<std::string_view> bar_tokens(const char* text) {
  std::vector<std::string_view> t = split(text);
  if (t.size() != kStepsPerBar) throw std::runtime_error(std::string("bar is not 16 steps: ") + text);
  return t;
}

// Drum rows are written as characters, optionally grouped with spaces.
std::string drum_row(const char* text) {
  std::string row;
  for (const char* p = text; *p; ++p) {
    if (*p != ' ') row.push_back(*p);
  }
  if (row.size() != kStepsPerBar) throw std::runtime_error(std::string("drum row is not 16 steps: ") + text);
  return row;
}

float drum_velocity(char c) {
  switch (c) {
    case 'X': return 1.0f;
    case 'x': return 0.75f;
    case 'o': return 0.35f;
    default: return 0.0f;
  }
}

// Places pitch class `pc` as the lowest such note at or above `low`.
int place(int pc, int low) {
  int n = low + ((pc - low) % 12 + 12) % 12;
  return n;
}

struct Builder {
  std::vector<ScoreEvent> events;
  int section = 0;
  float level = 1.0f;

  int64_t frame(double step) const { return show_time_to_pcm_frame(step_time_s(section, step)); }
  int64_t frames_between(double from_step, double to_step) const { return frame(to_step) - frame(from_step); }

  void add(Instrument instrument, double step, double length_steps, float note, float velocity, float pan,
           float brightness) {
    NoteEvent n;
    n.start = frame(step);
    n.length = std::max<int64_t>(1, frames_between(step, step + length_steps));
    n.note = note;
    // The hits that mark a cut keep their full weight even where the section plays softly.
    const bool marks_cut = instrument == Instrument::Crash || instrument == Instrument::Boom;
    n.velocity = marks_cut ? velocity : velocity * level;
    n.pan = pan;
    n.brightness = brightness;
    events.push_back({instrument, n});
  }
};

// Length in steps of the note starting at token i: the following '-' tokens extend it.
int held_steps(const std::vector<std::string_view>& t, size_t i) {
  int len = 1;
  while (i + len < t.size() && t[i + len] == "-") ++len;
  return len;
}

}  // namespace

Chord parse_chord(std::string_view name) {
  Chord c;
  if (name.empty() || name == ".") return c;
  static constexpr int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') throw std::runtime_error("bad chord: " + std::string(name));
  c.present = true;
  c.root = kLetters[letter - 'A'];
  size_t i = 1;
  if (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
    c.root = (c.root + (name[i] == '#' ? 1 : 11)) % 12;
    ++i;
  }
  c.minor = i < name.size() && name[i] == 'm';
  return c;
}

int parse_note(std::string_view token) {
  if (token.size() < 2) return -1;
  static constexpr int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(token[0])));
  if (letter < 'a' || letter > 'g') return -1;
  int pc = kLetters[letter - 'a'];
  size_t i = 1;
  if (token[i] == '#' || token[i] == 'b') {
    pc += token[i] == '#' ? 1 : -1;
    ++i;
  }
  if (i + 1 != token.size() || !std::isdigit(static_cast<unsigned char>(token[i]))) return -1;
  int octave = token[i] - '0';
  return 12 * (octave + 1) + pc;
}

int chord_tone(const Chord& chord, int root_note, std::string_view token) {
  std::string_view t = token;
  if (!t.empty() && t.back() == '!') t.remove_suffix(1);
  const int third = chord.minor ? 3 : 4;
  if (t == "0") return root_note - 12;
  if (t == "1") return root_note;
  if (t == "3") return root_note + third;
  if (t == "5") return root_note + 7;
  if (t == "7") return root_note + 10;
  if (t == "8") return root_note + 12;
  if (t == "10") return root_note + 12 + third;
  if (t == "12") return root_note + 19;
  throw std::runtime_error("bad chord tone: " + std::string(token));
}

std::vector<ScoreEvent> sequence_track() {
  Builder b;
  const auto timing = sections();
  const auto parts = score();
  if (timing.size() != parts.size()) throw std::runtime_error("score and tempo map disagree");

  for (size_t si = 0; si < parts.size(); ++si) {
    const SectionScore& s = parts[si];
    b.section = static_cast<int>(si);
    b.level = s.level;
    const int bars = timing[si].bars;
    std::vector<std::string_view> chord_names = split(s.chords);
    auto chord_at = [&](int bar) { return parse_chord(chord_names[static_cast<size_t>(bar) % chord_names.size()]); };
    auto bright_at = [&](double step) {
      double u = step / (bars * kStepsPerBar);
      return static_cast<float>(s.brightness_from + (s.brightness_to - s.brightness_from) * u);
    };

    // The downbeat that marks the cut.
    if (s.crash) b.add(Instrument::Crash, 0, 1, 0, 1.0f, 0, 0.5f);
    if (s.boom) b.add(Instrument::Boom, 0, 1, 0, 1.0f, 0, 0.5f);
    if (s.riser_bars > 0) {
      double from = (bars - s.riser_bars) * kStepsPerBar;
      b.add(Instrument::Riser, from, s.riser_bars * kStepsPerBar, 0, 1.0f, 0, 0.5f);
    }

    for (int bar = 0; bar < bars; ++bar) {
      const double bar_step = bar * kStepsPerBar;
      const Chord chord = chord_at(bar);

      // Beat.
      // Eight-bar phrases: a fill closes each one (and the section), a lighter cymbal opens the next.
      const bool phrase_end = bar == bars - 1 || (bar % 8 == 7 && bar + 2 < bars);
      const DrumPattern* drums = (phrase_end && s.fill) ? s.fill : (bar >= s.drums_from_bar ? s.drums : nullptr);
      if (bar > 0 && bar % 8 == 0 && s.drums && s.fill && bar >= s.drums_from_bar) {
        b.add(Instrument::Crash, bar_step, 1, 0, 0.6f, 0, 0.5f);
      }
      if (drums) {
        struct Row { const char* text; Instrument voice; float pan; };
        const Row rows[] = {{drums->kick, Instrument::Kick, 0.0f},
                            {drums->snare, Instrument::Snare, 0.05f},
                            {drums->clap, Instrument::Clap, -0.05f},
                            {drums->hat, Instrument::ClosedHat, 0.3f},
                            {drums->open_hat, Instrument::OpenHat, -0.3f}};
        for (const Row& r : rows) {
          std::string row = drum_row(r.text);
          for (int st = 0; st < kStepsPerBar; ++st) {
            float v = drum_velocity(row[static_cast<size_t>(st)]);
            if (v > 0.0f) b.add(r.voice, bar_step + st, 1, 0, v, r.pan, 0.5f);
          }
        }
      } else if (bar == 0 && s.crash) {
        b.add(Instrument::Kick, 0, 1, 0, 1.0f, 0, 0.5f);
      }

      if (!chord.present) continue;

      // Held chords: one long note per run of equal chords, so the pad does not retrigger.
      if (s.pad > 0.0f && (bar == 0 || chord_names[static_cast<size_t>(bar) % chord_names.size()] !=
                                           chord_names[static_cast<size_t>(bar - 1) % chord_names.size()])) {
        int run = 1;
        while (bar + run < bars && chord_names[static_cast<size_t>(bar + run) % chord_names.size()] ==
                                       chord_names[static_cast<size_t>(bar) % chord_names.size()]) {
          ++run;
        }
        for (int tone : {0, chord.minor ? 3 : 4, 7}) {
          b.add(Instrument::Pad, bar_step, run * kStepsPerBar, static_cast<float>(place(chord.root + tone, 55)),
                s.pad, 0, bright_at(bar_step));
        }
      }

      // Chord hits.
      if (!s.stabs.empty()) {
        std::string row = drum_row(s.stabs[static_cast<size_t>(bar) % s.stabs.size()]);
        for (int st = 0; st < kStepsPerBar; ++st) {
          float v = drum_velocity(row[static_cast<size_t>(st)]);
          if (v <= 0.0f) continue;
          for (int tone : {0, chord.minor ? 3 : 4, 7, 12}) {
            b.add(Instrument::Stab, bar_step + st, 1.5, static_cast<float>(place(chord.root + tone, 60)), v, 0,
                  bright_at(bar_step + st));
          }
        }
      }

      // Bass.
      if (!s.bass.empty()) {
        auto t = bar_tokens(s.bass[static_cast<size_t>(bar) % s.bass.size()]);
        const int root = place(chord.root, 33);
        for (size_t st = 0; st < t.size(); ++st) {
          if (t[st] == "-" || t[st] == ".") continue;
          float v = t[st].back() == '!' ? 1.0f : 0.8f;
          b.add(s.bass_voice, bar_step + static_cast<double>(st), held_steps(t, st) - 0.15,
                static_cast<float>(chord_tone(chord, root, t[st])), v, 0, bright_at(bar_step + static_cast<double>(st)));
        }
      }

      // Arpeggio.
      if (!s.arp.empty() && bar >= s.arp_from_bar) {
        auto t = bar_tokens(s.arp[static_cast<size_t>(bar) % s.arp.size()]);
        const int root = place(chord.root, 57);
        for (size_t st = 0; st < t.size(); ++st) {
          if (t[st] == "-" || t[st] == ".") continue;
          float pan = (st % 2 == 0) ? -0.35f : 0.35f;
          b.add(Instrument::Pluck, bar_step + static_cast<double>(st), held_steps(t, st) * 0.8,
                static_cast<float>(chord_tone(chord, root, t[st])), 0.8f, pan, bright_at(bar_step + static_cast<double>(st)));
        }
      }
    }

    // Melodies are absolute, so they also play over bars without harmony.
    auto melody = [&](const Bars& lines, int from_bar, Instrument voice, bool doubled) {
      if (lines.empty()) return;
      for (int bar = from_bar; bar < bars; ++bar) {
        auto t = bar_tokens(lines[static_cast<size_t>(bar - from_bar) % lines.size()]);
        for (size_t st = 0; st < t.size(); ++st) {
          int note = parse_note(t[st]);
          if (t[st] != "-" && t[st] != "." && note < 0) throw std::runtime_error("bad note: " + std::string(t[st]));
          if (note < 0) continue;
          double step = bar * kStepsPerBar + static_cast<double>(st);
          float pan = voice == Instrument::Bell ? ((st / 4) % 2 ? 0.3f : -0.3f) : 0.0f;
          b.add(voice, step, held_steps(t, st) - 0.2, static_cast<float>(note), 0.9f, pan, bright_at(step));
          if (doubled) b.add(voice, step, held_steps(t, st) - 0.2, static_cast<float>(note - 12), 0.6f, 0, bright_at(step));
        }
      }
    };
    melody(s.lead, s.lead_from_bar, Instrument::Lead, s.lead_octave_double);
    melody(s.bells, 0, Instrument::Bell, false);
  }
  return b.events;
}

}  // namespace music
