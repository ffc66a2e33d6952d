// The voices of the track. Every instrument is a recipe of oscillators, envelopes and filters
// that renders one note into a buffer; nothing is sampled.
#pragma once
#include <cstdint>

#include "stereo_buffer.h"

enum class Instrument {
  kick,
  snare,
  clap,
  closed_hat,
  open_hat,
  crash,
  riser,
  boom,  // percussion and effects
  bass,
  acid,
  pad,
  stab,
  lead,
  pluck,
  bell,  // pitched voices
};

struct NoteEvent {
  int64_t start = 0;        // first frame of the note in the output
  int64_t length = 0;       // gate length in frames
  float note = 60.0f;       // MIDI pitch (percussion ignores it)
  float velocity = 1.0f;    // 0..1
  float pan = 0.0f;         // -1 left .. +1 right
  float brightness = 0.5f;  // 0..1: filter opening, the arrangement's "energy" knob
  // The note's first frame on the track's clock. Oscillators start at the phase a free-running
  // oscillator of that pitch would have there, so repeated notes join into one unbroken wave:
  // restarting every note at phase 0 turns a run of sixteenths into a comb of lines at
  // multiples of the step rate, heard (and measured) as a note up to a quarter tone flat.
  int64_t clock_frame = 0;
};

// Renders one note, including its release tail, added into `out`. `seed` makes noise voices
// differ from hit to hit while staying reproducible.
void render_note(Instrument instrument, const NoteEvent& note, StereoBuffer& out, uint32_t seed);

// How many frames from its start a note can sound, its release tail included.
int64_t note_frames(Instrument instrument, const NoteEvent& note);
