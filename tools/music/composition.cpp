#include "composition.h"

namespace {

// Beats ------------------------------------------------------------------------------------

//                          1   2   3   4
const DrumPattern two_step = {"X... .... ..x. ....", ".... X..o .... X.o.", ".... .... .... ....",
                              "x.xo x.xo x.xo x.xo", ".... .... .... ..x."};
const DrumPattern two_step_fill = {"X... .... ..x. ..x.", ".... X..x ..X. XxXX",
                                   ".... .... .... ....", "x.x. x.x. x.x. ....",
                                   ".... .... .... ...."};
const DrumPattern four_floor = {"X... x... x... x...", ".... .... .... ....", ".... X... .... X...",
                                "xo.. xo.. xo.. xo..", "..x. ..x. ..x. ..x."};
const DrumPattern four_floor_fill = {"X... x... x... x.x.", ".... .... x.x. xxXX",
                                     ".... X... .... ....", "xo.. xo.. xo.. ....",
                                     "..x. ..x. .... ...."};
const DrumPattern broken_beat = {"X... ..x. ..x. ....", ".... X..o .o.. X..o",
                                 ".... .... .... ....", "x.x. x.xx x.x. x.xx",
                                 ".... ..x. .... .x.."};
const DrumPattern half_time = {"X... .... ..x. ....", ".... .... X... ....", ".... .... .... ....",
                               "x.x. x.x. x.x. x.x.", ".... .... .... ...."};
const DrumPattern snare_roll = {"X... .... X... ....", "x.x. x.x. x.xx XXXX", ".... .... .... ....",
                                ".... .... .... ....", ".... .... .... ...."};
// The last bar before the closing calm: the beat stops a beat early, so the final hit lands
// on silence.
const DrumPattern stop_fill = {"X... x... x... ....", ".... x... xxXX ....", ".... .... .... ....",
                               "x.x. x.x. .... ....", ".... .... .... ...."};
const DrumPattern hats_only = {".... .... .... ....", ".... .... .... ....", ".... .... .... ....",
                               "x.o. x.o. x.o. x.o.", ".... .... .... ...."};

// Bass lines -------------------------------------------------------------------------------

const char* const bass_roll = "1 - . 1 - . 8 . 1 - . 1 5 - 8 -";
const char* const bass_roll_b = "1 - . 1 - . 8 . 1 - 10 - 8 - 5 -";
const char* const bass_offbeat = ". . 1 - . . 1 - . . 1 - . . 8 -";
const char* const bass_octaves = "1 - 8 - 1 - 8 - 1 - 8 - 1 - 8 -";
const char* const bass_octaves_b = "1 - 8 - 1 - 8 - 5 - 12 - 7 - 8 -";
const char* const bass_long = "1 - - - - - - - - - - - 5 - - -";
const char* const acid_a = "1! 1 8 1 . 1 5! 1 1 8! . 1 10 1 5 8!";
const char* const acid_b = "1! . 1 8! 1 . 7 1 1! 8 . 5 1 8! 12 1";

// Chord hits and arpeggios ---------------------------------------------------------------

const char* const stabs_push = "X.. x.. x.. .x. .x. .";
const char* const stabs_offbeat = "..x. ..x. ..x. ..X.";
const char* const arp_rolling = "1 5 8 5 10 8 12 8 1 5 8 5 10 8 12 10";
const char* const arp_wide = "1 5 8 10 12 10 8 5 1 5 8 10 12 10 8 5";
const char* const arp_sparse = "8 . 5 . 10 . 8 . 12 . 10 . 8 . 5 .";

// Melodies ---------------------------------------------------------------------------------

// The main theme: a call over Am F C G, then an answer that climbs.
const char* const hook_1 = "e5 - - - a5 - - - g5 - e5 - - - d5 -";
const char* const hook_2 = "c5 - - - - - - - a4 - c5 - f5 - e5 -";
const char* const hook_3 = "e5 - - - g5 - - - c6 - - - b5 - g5 -";
const char* const hook_4 = "d5 - - - - - - - - - - - . . . .";
const char* const hook_5 = "e5 - - - a5 - - - b5 - c6 - - - b5 -";
const char* const hook_6 = "a5 - - - - - - - f5 - - - a5 - c6 -";
const char* const hook_7 = "g5 - - - e5 - - - g5 - - - c6 - d6 -";
const char* const hook_8 = "b5 - - - - - - - g5 - - - - - . .";

// The rings theme: syncopated three-step figures over F G Em Am.
const char* const rings_1 = "c6 - . c6 - . a5 - . f5 - . a5 - c6 -";
const char* const rings_2 = "d6 - . b5 - . g5 - . d5 - . g5 - b5 -";
const char* const rings_3 = "e6 - . b5 - . g5 - . e5 - . g5 - b5 -";
const char* const rings_4 = "c6 - - - b5 - - - a5 - - - e5 - - -";
const char* const rings_turn = "b5 - . g#5 - . e5 - . b4 - . e5 - g#5 -";
const char* const rings_dm = "a5 - . f5 - . d5 - . f5 - . a5 - d6 -";

// Bell lines for the quiet parts.
const char* const bell_dm_1 = "d6 - - - a5 - - - f5 - - - a5 - - -";
const char* const bell_dm_2 = "e6 - - - d6 - - - a5 - - - - - - -";
const char* const bell_am_1 = "c6 - - - a5 - - - e5 - - - a5 - - -";
const char* const bell_am_2 = "b5 - - - c6 - - - e6 - - - - - - -";
const char* const bell_f = "c6 - - - a5 - - - f5 - - - c6 - - -";
const char* const bell_g = "d6 - - - b5 - - - g5 - - - b5 - d6 -";
const char* const bell_end_am = "e5 - - - a5 - - - c6 - - - - - - -";
const char* const bell_end_f = "c6 - - - a5 - - - f5 - - - - - - -";
const char* const bell_end_c = "e5 - - - g5 - - - c6 - - - - - - -";
const char* const bell_end_g = "d6 - - - b5 - - - g5 - - - - - - -";
const char* const bell_last = "a5 - - - - - - - e5 - - - - - - -";
const char* const bell_high = "c6 - - - - - - - - - - - - - - -";
const char* const rest_bar = ". . . . . . . . . . . . . . . .";

// The creatures' counter-melody over the descending Am G F E: a new voice after the breakdown.
const char* const creature_am = "a4 - - - c5 - - - e5 - - - d5 - c5 -";
const char* const creature_am_2 = "e5 - - - - - d5 - c5 - - - b4 - c5 -";
const char* const creature_g = "b4 - - - d5 - - - g5 - - - f5 - d5 -";
const char* const creature_g_2 = "d5 - - - - - c5 - b4 - - - a4 - b4 -";
const char* const creature_f = "c5 - - - a4 - - - f5 - - - e5 - c5 -";
const char* const creature_f_2 = "a4 - - - - - c5 - f5 - - - e5 - d5 -";
const char* const creature_e = "b4 - - - g#4 - - - e5 - - - d5 - b4 -";
const char* const creature_e_2 = "g#4 - - - - - - - b4 - - - . . . .";

// The plasma's own theme, in B minor: the lift of the last stretch, over G A F#m Bm.
const char* const plasma_g = "b5 - - - a5 - g5 - - - d5 - - - g5 -";
const char* const plasma_a = "a5 - - - c#6 - - - e6 - - - c#6 - a5 -";
const char* const plasma_fsm = "f#5 - - - a5 - - - c#6 - - - a5 - f#5 -";
const char* const plasma_bm = "b5 - - - - - - - d6 - c#6 - b5 - - -";

// The walker's bell line brought back a tone higher for the last full stretch: as bells, and
// an octave lower on the lead.
const char* const walk_em_1 = "e6 - - - b5 - - - g5 - - - b5 - - -";
const char* const walk_em_2 = "f#6 - - - e6 - - - b5 - - - - - - -";
const char* const walk_bm_1 = "d6 - - - b5 - - - f#5 - - - b5 - - -";
const char* const walk_bm_2 = "c#6 - - - d6 - - - f#6 - - - - - - -";
const char* const walk_g = "d6 - - - b5 - - - g5 - - - d6 - - -";
const char* const walk_a = "e6 - - - c#6 - - - a5 - - - c#6 - e6 -";
const char* const walk_bm_end = "f#6 - - - - - - - d6 - - - b5 - - -";
const char* const walk_lead_em_1 = "e5 - - - b4 - - - g4 - - - b4 - - -";
const char* const walk_lead_em_2 = "f#5 - - - e5 - - - b4 - - - - - - -";
const char* const walk_lead_bm_1 = "d5 - - - b4 - - - f#4 - - - b4 - - -";
const char* const walk_lead_bm_2 = "c#5 - - - d5 - - - f#5 - - - - - - -";
const char* const walk_lead_g = "d5 - - - b4 - - - g4 - - - d5 - - -";
const char* const walk_lead_a = "e5 - - - c#5 - - - a4 - - - c#5 - e5 -";
const char* const walk_lead_bm_end = "f#5 - - - - - - - d5 - - - b4 - - -";

// The arrangement ------------------------------------------------------------------------

const std::vector<SectionScore> score_sections = [] {
  std::vector<SectionScore> s(13);

  // Intro: the pad swells out of silence, a sparse arpeggio joins, hats and a lift lead out.
  s[0].chords = "Am Am F F C C G G Am F E";
  s[0].pad = 0.9f;
  s[0].arp = {arp_sparse};
  s[0].arp_from_bar = 4;
  s[0].drums = &hats_only;
  s[0].drums_from_bar = 8;
  s[0].brightness_from = 0.05f;
  s[0].brightness_to = 0.45f;
  s[0].crash = false;
  s[0].riser_bars = 2;
  s[0].level = 0.75f;

  // Lift-off: half-time beat, off-beat bass and a brightening arpeggio build the pressure.
  s[1].chords = "Am F C G Am F C G E";
  s[1].drums = &half_time;
  s[1].fill = &snare_roll;
  s[1].bass = {bass_offbeat};
  s[1].pad = 0.7f;
  s[1].arp = {arp_rolling};
  s[1].brightness_from = 0.3f;
  s[1].brightness_to = 0.95f;
  s[1].riser_bars = 4;
  s[1].level = 0.7f;

  // Tunnel: full two-step beat, rolling bass and the main theme.
  s[2].chords = "Am F C G";
  s[2].drums = &two_step;
  s[2].fill = &two_step_fill;
  s[2].bass = {bass_roll, bass_roll, bass_roll, bass_roll_b};
  s[2].pad = 0.8f;
  s[2].lead = {hook_1, hook_2, hook_3, hook_4, hook_5, hook_6, hook_7, hook_8};
  s[2].arp = {arp_wide};
  s[2].arp_from_bar = 8;
  s[2].brightness_from = 0.75f;
  s[2].brightness_to = 0.95f;

  // Rings: four-to-the-floor, supersaw hits, octave bass and the second theme.
  s[3].chords = "F G Em Am F G E";
  s[3].drums = &four_floor;
  s[3].fill = &four_floor_fill;
  s[3].bass = {bass_octaves, bass_octaves, bass_octaves, bass_octaves_b};
  s[3].stabs = {stabs_push};
  s[3].lead = {rings_1, rings_2, rings_3, rings_4, rings_1, rings_2, rings_turn};
  s[3].arp = {arp_rolling};
  s[3].brightness_from = 0.9f;
  s[3].brightness_to = 1.0f;

  // Tunnel again: the theme an octave doubled over the full beat.
  s[4].chords = "Am F C G";
  s[4].drums = &two_step;
  s[4].fill = &two_step_fill;
  s[4].bass = {bass_roll, bass_roll_b};
  s[4].pad = 0.8f;
  s[4].lead = {hook_1, hook_2, hook_3, hook_4, hook_5, hook_6, hook_7, hook_8};
  s[4].lead_octave_double = true;
  s[4].arp = {arp_rolling};
  s[4].brightness_from = 0.85f;
  s[4].brightness_to = 1.0f;

  // Rings again: the longest full-energy stretch, turning through Dm before lifting off.
  s[5].chords = "F G Em Am F G Em Am Dm Dm E E";
  s[5].drums = &four_floor;
  s[5].fill = &four_floor_fill;
  s[5].bass = {bass_octaves, bass_octaves_b};
  s[5].stabs = {stabs_push, stabs_push, stabs_push, stabs_offbeat};
  s[5].pad = 0.5f;
  s[5].lead = {rings_1, rings_2, rings_3,  rings_4,  rings_1,    rings_2,
               rings_3, rings_4, rings_dm, rings_dm, rings_turn, rings_turn};
  s[5].arp = {arp_wide};
  s[5].brightness_from = 0.9f;
  s[5].brightness_to = 1.0f;
  s[5].riser_bars = 2;

  // Walker: a breakdown, half-time and bells over long bass notes.
  s[6].chords = "Dm Dm Am Am F G";
  s[6].drums = &half_time;
  s[6].bass = {bass_long};
  s[6].pad = 1.1f;
  s[6].stabs = {stabs_offbeat};
  s[6].arp = {arp_sparse};
  s[6].arp_from_bar = 2;
  s[6].bells = {bell_dm_1, bell_dm_2, bell_am_1, bell_am_2, bell_f, bell_g};
  s[6].brightness_from = 0.3f;
  s[6].brightness_to = 0.45f;
  s[6].level = 0.6f;

  // Creatures: broken beat, a squelching acid line that opens up bar by bar over a falling
  // Am G F E, and a counter-melody of its own from the third bar.
  s[7].chords = "Am Am G G F F E E Am Am E E";
  s[7].drums = &broken_beat;
  s[7].fill = &two_step_fill;
  s[7].bass_voice = Instrument::acid;
  s[7].bass = {acid_a, acid_a, acid_b, acid_a};
  s[7].pad = 0.6f;
  s[7].arp = {arp_sparse};
  s[7].arp_from_bar = 4;
  s[7].lead = {rest_bar,   rest_bar,     creature_g,  creature_g_2,  creature_f, creature_f_2,
               creature_e, creature_e_2, creature_am, creature_am_2, creature_e, creature_e_2};
  s[7].brightness_from = 0.25f;
  s[7].brightness_to = 1.0f;

  // The last full stretch lifts a tone, to B minor, and the kick follows the key.
  // Plasma: its own theme over four-to-the-floor.
  s[8].chords = "G A F#m Bm";
  s[8].drums = &four_floor;
  s[8].bass = {bass_octaves};
  s[8].stabs = {stabs_offbeat};
  s[8].lead = {plasma_g, plasma_a, plasma_fsm, plasma_bm};
  s[8].arp = {arp_rolling};
  s[8].brightness_from = 0.9f;
  s[8].brightness_to = 1.0f;
  s[8].kick_note = 35;

  // Creatures again: the acid line, wide open, its fall now in B minor.
  s[9].chords = "Bm A G F#";
  s[9].drums = &broken_beat;
  s[9].bass_voice = Instrument::acid;
  s[9].bass = {acid_b, acid_a};
  s[9].pad = 0.6f;
  s[9].stabs = {stabs_offbeat};
  s[9].arp = {arp_rolling};
  s[9].brightness_from = 1.0f;
  s[9].brightness_to = 1.0f;
  s[9].kick_note = 35;

  // Plasma again: its theme's second half, then a roll into the finale.
  s[10].chords = "G A F#m Bm";
  s[10].drums = &four_floor;
  s[10].fill = &four_floor_fill;
  s[10].bass = {bass_octaves_b};
  s[10].stabs = {stabs_push};
  s[10].lead = {plasma_g, plasma_a, plasma_fsm, plasma_bm};
  s[10].lead_octave_double = true;
  s[10].arp = {arp_wide};
  s[10].brightness_from = 0.9f;
  s[10].brightness_to = 1.0f;
  s[10].riser_bars = 2;
  s[10].kick_note = 35;

  // Walker again, the finale: the walker's progression and bell line a tone higher, now at
  // full energy, the line doubled by the lead, ending on the new tonic.
  s[11].chords = "Em Em Bm Bm G A Em A Bm";
  s[11].drums = &two_step;
  s[11].fill = &stop_fill;
  s[11].bass = {bass_roll, bass_roll, bass_roll, bass_roll_b};
  s[11].pad = 0.8f;
  s[11].stabs = {stabs_offbeat};
  s[11].lead = {walk_lead_em_1, walk_lead_em_2, walk_lead_bm_1, walk_lead_bm_2,  walk_lead_g,
                walk_lead_a,    walk_lead_em_1, walk_lead_a,    walk_lead_bm_end};
  s[11].lead_octave_double = true;
  s[11].bells = {walk_em_1, walk_em_2, walk_bm_1, walk_bm_2,  walk_g,
                 walk_a,    walk_em_1, walk_a,    walk_bm_end};
  s[11].arp = {arp_rolling};
  s[11].brightness_from = 0.95f;
  s[11].brightness_to = 1.0f;
  s[11].kick_note = 35;

  // Credits: no beat; pad, bells and a slow arpeggio that thin out and fade into silence.
  s[12].chords = "Am F C G Am . .";  // "." : nothing sounds, the last chord rings out
  s[12].pad = 0.8f;
  s[12].bells = {bell_end_am, bell_end_f, bell_end_c, bell_end_g, bell_last, bell_high, rest_bar};
  s[12].arp = {arp_sparse, arp_sparse, arp_sparse, arp_sparse, rest_bar};
  s[12].brightness_from = 0.45f;
  s[12].brightness_to = 0.1f;
  s[12].boom = true;  // with the cymbal: one last hit, then the calm
  s[12].level = 0.6f;
  return s;
}();

}  // namespace

std::span<const SectionScore> score() { return score_sections; }
