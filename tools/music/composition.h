// The track as data: which parts play in each section and what they play. Patterns are one
// bar of sixteen steps written as text, so the score can be read and changed by ear.
//
//   drums       'X' accent, 'x' hit, 'o' ghost, '.' nothing (spaces are ignored)
//   chord-based tokens relative to the bar's chord: 1 3 5 root/third/fifth, 7 the minor
//               seventh, 8 10 12 the same an octave up, 0 the root an octave down;
//               '!' after a token accents it; '-' holds the previous note, '.' is a rest
//   melodies    absolute notes such as a4, c#5, bb3; '-' holds, '.' rests
//   chords      one name a bar (Am, F, C, G, E, Dm, Em ...), repeated when the list is shorter;
//               "." is a bar without harmony (chord-based parts rest)
#pragma once
#include <span>
#include <vector>

#include "instruments.h"

struct DrumPattern {
  const char* kick;
  const char* snare;
  const char* clap;
  const char* hat;
  const char* open_hat;
};

using Bars = std::vector<const char*>;  // one text a bar, cycled over the section

struct SectionScore {
  const char* chords;
  const DrumPattern* drums = nullptr;  // none: no beat
  int drums_from_bar = 0;
  const DrumPattern* fill = nullptr;  // replaces the beat in the section's last bar
  Instrument bass_voice = Instrument::bass;
  Bars bass;
  float pad = 0.0f;  // level of the held chords, 0 = none
  Bars stabs;        // rhythm of short chord hits
  Bars arp;
  int arp_from_bar = 0;
  Bars lead;
  int lead_from_bar = 0;
  bool lead_octave_double = false;
  Bars bells;
  float brightness_from = 0.5f, brightness_to = 0.5f;  // filter opening over the section
  bool crash = true;   // cymbal and accented kick on the first downbeat
  bool boom = false;   // a soft low thump on the first downbeat instead
  int riser_bars = 0;  // noise lift over the last bars
  float level = 1.0f;  // scales every part: the quiet sections sit lower
  int kick_note = 33;  // the kick's tone (MIDI), in the section's key: A1
};

// One entry per section of the tempo map, in the same order.
std::span<const SectionScore> score();
