#include "composition.h"

namespace music {

namespace {

// Beats ------------------------------------------------------------------------------------

//                          1   2   3   4
const DrumPattern kTwoStep = {"X... .... ..x. ....",
                              ".... X..o .... X.o.",
                              ".... .... .... ....",
                              "x.xo x.xo x.xo x.xo",
                              ".... .... .... ..x."};
const DrumPattern kTwoStepFill = {"X... .... ..x. ..x.",
                                  ".... X..x ..X. XxXX",
                                  ".... .... .... ....",
                                  "x.x. x.x. x.x. ....",
                                  ".... .... .... ...."};
const DrumPattern kFourFloor = {"X... x... x... x...",
                                ".... .... .... ....",
                                ".... X... .... X...",
                                "xo.. xo.. xo.. xo..",
                                "..x. ..x. ..x. ..x."};
const DrumPattern kFourFloorFill = {"X... x... x... x.x.",
                                    ".... .... x.x. xxXX",
                                    ".... X... .... ....",
                                    "xo.. xo.. xo.. ....",
                                    "..x. ..x. .... ...."};
const DrumPattern kBreak = {"X... ..x. ..x. ....",
                            ".... X..o .o.. X..o",
                            ".... .... .... ....",
                            "x.x. x.xx x.x. x.xx",
                            ".... .... .... .x.."};
const DrumPattern kHalfTime = {"X... .... ..x. ....",
                               ".... .... X... ....",
                               ".... .... .... ....",
                               "x.x. x.x. x.x. x.x.",
                               ".... .... .... ...."};
const DrumPattern kSnareRoll = {"X... .... X... ....",
                                "x.x. x.x. x.xx XXXX",
                                ".... .... .... ....",
                                ".... .... .... ....",
                                ".... .... .... ...."};
const DrumPattern kHatsOnly = {".... .... .... ....",
                               ".... .... .... ....",
                               ".... .... .... ....",
                               "x.o. x.o. x.o. x.o.",
                               ".... .... .... ...."};

// Bass lines -------------------------------------------------------------------------------

const char* const kBassRoll = "1 - . 1 - . 8 . 1 - . 1 5 - 8 -";
const char* const kBassRollB = "1 - . 1 - . 8 . 1 - 10 - 8 - 5 -";
const char* const kBassOffbeat = ". . 1 - . . 1 - . . 1 - . . 8 -";
const char* const kBassOctaves = "1 - 8 - 1 - 8 - 1 - 8 - 1 - 8 -";
const char* const kBassOctavesB = "1 - 8 - 1 - 8 - 5 - 12 - 7 - 8 -";
const char* const kBassLong = "1 - - - - - - - - - - - 5 - - -";
const char* const kAcidA = "1! 1 8 1 . 1 5! 1 1 8! . 1 10 1 5 8!";
const char* const kAcidB = "1! . 1 8! 1 . 7 1 1! 8 . 5 1 8! 12 1";

// Chord hits and arpeggios ---------------------------------------------------------------

const char* const kStabsPush = "X.. x.. x.. .x. .x. .";
const char* const kStabsOffbeat = "..x. ..x. ..x. ..X.";
const char* const kArpRolling = "1 5 8 5 10 8 12 8 1 5 8 5 10 8 12 10";
const char* const kArpWide = "1 5 8 10 12 10 8 5 1 5 8 10 12 10 8 5";
const char* const kArpSparse = "8 . 5 . 10 . 8 . 12 . 10 . 8 . 5 .";

// Melodies ---------------------------------------------------------------------------------

// The main theme: a call over Am F C G, then an answer that climbs.
const char* const kHook1 = "e5 - - - a5 - - - g5 - e5 - - - d5 -";
const char* const kHook2 = "c5 - - - - - - - a4 - c5 - f5 - e5 -";
const char* const kHook3 = "e5 - - - g5 - - - c6 - - - b5 - g5 -";
const char* const kHook4 = "d5 - - - - - - - - - - - . . . .";
const char* const kHook5 = "e5 - - - a5 - - - b5 - c6 - - - b5 -";
const char* const kHook6 = "a5 - - - - - - - f5 - - - a5 - c6 -";
const char* const kHook7 = "g5 - - - e5 - - - g5 - - - c6 - d6 -";
const char* const kHook8 = "b5 - - - - - - - g5 - - - - - . .";

// The rings theme: syncopated three-step figures over F G Em Am.
const char* const kRings1 = "c6 - . c6 - . a5 - . f5 - . a5 - c6 -";
const char* const kRings2 = "d6 - . b5 - . g5 - . d5 - . g5 - b5 -";
const char* const kRings3 = "e6 - . b5 - . g5 - . e5 - . g5 - b5 -";
const char* const kRings4 = "c6 - - - b5 - - - a5 - - - e5 - - -";
const char* const kRingsTurn = "b5 - . g#5 - . e5 - . b4 - . e5 - g#5 -";
const char* const kRingsDm = "a5 - . f5 - . d5 - . f5 - . a5 - d6 -";

// Bell lines for the quiet parts.
const char* const kBellDm1 = "d6 - - - a5 - - - f5 - - - a5 - - -";
const char* const kBellDm2 = "e6 - - - d6 - - - a5 - - - - - - -";
const char* const kBellAm1 = "c6 - - - a5 - - - e5 - - - a5 - - -";
const char* const kBellAm2 = "b5 - - - c6 - - - e6 - - - - - - -";
const char* const kBellF = "c6 - - - a5 - - - f5 - - - c6 - - -";
const char* const kBellG = "d6 - - - b5 - - - g5 - - - b5 - d6 -";
const char* const kBellEndAm = "e5 - - - a5 - - - c6 - - - - - - -";
const char* const kBellEndF = "c6 - - - a5 - - - f5 - - - - - - -";
const char* const kBellEndC = "e5 - - - g5 - - - c6 - - - - - - -";
const char* const kBellEndG = "d6 - - - b5 - - - g5 - - - - - - -";
const char* const kBellLast = "a5 - - - - - - - e5 - - - - - - -";
const char* const kBellHigh = "c6 - - - - - - - - - - - - - - -";
const char* const kRest = ". . . . . . . . . . . . . . . .";

// The arrangement ------------------------------------------------------------------------

const std::vector<SectionScore> kScore = [] {
  std::vector<SectionScore> s(13);

  // Intro: the pad swells out of silence, a sparse arpeggio joins, hats and a lift lead out.
  s[0].chords = "Am Am F F C C G G Am F E";
  s[0].pad = 0.9f;
  s[0].arp = {kArpSparse};
  s[0].arp_from_bar = 4;
  s[0].drums = &kHatsOnly;
  s[0].drums_from_bar = 8;
  s[0].brightness_from = 0.05f;
  s[0].brightness_to = 0.45f;
  s[0].crash = false;
  s[0].riser_bars = 2;

  // Lift-off: half-time beat, off-beat bass and a brightening arpeggio build the pressure.
  s[1].chords = "Am F C G Am F C G E";
  s[1].drums = &kHalfTime;
  s[1].fill = &kSnareRoll;
  s[1].bass = {kBassOffbeat};
  s[1].pad = 0.7f;
  s[1].arp = {kArpRolling};
  s[1].brightness_from = 0.3f;
  s[1].brightness_to = 0.95f;
  s[1].riser_bars = 4;
  s[1].level = 0.7f;

  // Tunnel: full two-step beat, rolling bass and the main theme.
  s[2].chords = "Am F C G";
  s[2].drums = &kTwoStep;
  s[2].fill = &kTwoStepFill;
  s[2].bass = {kBassRoll, kBassRoll, kBassRoll, kBassRollB};
  s[2].pad = 0.8f;
  s[2].lead = {kHook1, kHook2, kHook3, kHook4, kHook5, kHook6, kHook7, kHook8};
  s[2].arp = {kArpWide};
  s[2].arp_from_bar = 8;
  s[2].brightness_from = 0.75f;
  s[2].brightness_to = 0.95f;

  // Rings: four-to-the-floor, supersaw hits, octave bass and the second theme.
  s[3].chords = "F G Em Am F G E";
  s[3].drums = &kFourFloor;
  s[3].fill = &kFourFloorFill;
  s[3].bass = {kBassOctaves, kBassOctaves, kBassOctaves, kBassOctavesB};
  s[3].stabs = {kStabsPush};
  s[3].lead = {kRings1, kRings2, kRings3, kRings4, kRings1, kRings2, kRingsTurn};
  s[3].arp = {kArpRolling};
  s[3].brightness_from = 0.9f;
  s[3].brightness_to = 1.0f;

  // Tunnel again: the theme an octave doubled over the full beat.
  s[4].chords = "Am F C G";
  s[4].drums = &kTwoStep;
  s[4].fill = &kTwoStepFill;
  s[4].bass = {kBassRoll, kBassRollB};
  s[4].pad = 0.8f;
  s[4].lead = {kHook1, kHook2, kHook3, kHook4, kHook5, kHook6, kHook7, kHook8};
  s[4].lead_octave_double = true;
  s[4].arp = {kArpRolling};
  s[4].brightness_from = 0.85f;
  s[4].brightness_to = 1.0f;

  // Rings again: the longest full-energy stretch, turning through Dm before lifting off.
  s[5].chords = "F G Em Am F G Em Am Dm Dm E E";
  s[5].drums = &kFourFloor;
  s[5].fill = &kFourFloorFill;
  s[5].bass = {kBassOctaves, kBassOctavesB};
  s[5].stabs = {kStabsPush, kStabsPush, kStabsPush, kStabsOffbeat};
  s[5].pad = 0.5f;
  s[5].lead = {kRings1, kRings2, kRings3, kRings4, kRings1, kRings2, kRings3, kRings4,
               kRingsDm, kRingsDm, kRingsTurn, kRingsTurn};
  s[5].arp = {kArpWide};
  s[5].brightness_from = 0.9f;
  s[5].brightness_to = 1.0f;
  s[5].riser_bars = 2;

  // Walker: a breakdown, half-time and bells over long bass notes.
  s[6].chords = "Dm Dm Am Am F G";
  s[6].drums = &kHalfTime;
  s[6].bass = {kBassLong};
  s[6].pad = 0.7f;
  s[6].bells = {kBellDm1, kBellDm2, kBellAm1, kBellAm2, kBellF, kBellG};
  s[6].brightness_from = 0.35f;
  s[6].brightness_to = 0.55f;
  s[6].level = 0.6f;

  // Creatures: broken beat and a squelching acid line that opens up bar by bar.
  s[7].chords = "Am Am Am Am F F G G Am Am E E";
  s[7].drums = &kBreak;
  s[7].fill = &kTwoStepFill;
  s[7].bass_voice = Instrument::Acid;
  s[7].bass = {kAcidA, kAcidA, kAcidB, kAcidA};
  s[7].pad = 0.45f;
  s[7].arp = {kArpSparse};
  s[7].arp_from_bar = 4;
  s[7].brightness_from = 0.25f;
  s[7].brightness_to = 1.0f;

  // Plasma: short and loud, the theme's call over four-to-the-floor.
  s[8].chords = "Am F C G";
  s[8].drums = &kFourFloor;
  s[8].bass = {kBassRoll};
  s[8].stabs = {kStabsOffbeat};
  s[8].lead = {kHook1, kHook2, kHook3, kHook4};
  s[8].arp = {kArpRolling};
  s[8].brightness_from = 0.9f;
  s[8].brightness_to = 1.0f;

  // Creatures again: the acid line, wide open.
  s[9].chords = "Am Am F G";
  s[9].drums = &kBreak;
  s[9].bass_voice = Instrument::Acid;
  s[9].bass = {kAcidB, kAcidA};
  s[9].pad = 0.45f;
  s[9].arp = {kArpSparse};
  s[9].brightness_from = 0.7f;
  s[9].brightness_to = 1.0f;

  // Plasma again: the theme's answer, then a roll into the finale.
  s[10].chords = "Am F C G";
  s[10].drums = &kTwoStep;
  s[10].fill = &kTwoStepFill;
  s[10].bass = {kBassRollB};
  s[10].stabs = {kStabsPush};
  s[10].lead = {kHook5, kHook6, kHook7, kHook8};
  s[10].arp = {kArpWide};
  s[10].brightness_from = 0.9f;
  s[10].brightness_to = 1.0f;
  s[10].riser_bars = 2;

  // Finale: everything at once, the theme doubled, ending on the tonic.
  s[11].chords = "Am F C G Am F C G Am";
  s[11].drums = &kTwoStep;
  s[11].fill = &kTwoStepFill;
  s[11].bass = {kBassRoll, kBassRoll, kBassRoll, kBassRollB};
  s[11].pad = 0.8f;
  s[11].stabs = {kStabsOffbeat};
  s[11].lead = {kHook1, kHook2, kHook3, kHook4, kHook5, kHook6, kHook7, kHook8, kBellLast};
  s[11].lead_octave_double = true;
  s[11].arp = {kArpRolling};
  s[11].brightness_from = 0.95f;
  s[11].brightness_to = 1.0f;

  // Credits: no beat; pad, bells and a slow arpeggio that thin out and fade into silence.
  s[12].chords = "Am F C G Am . .";  // "." : nothing sounds, the last chord rings out
  s[12].pad = 0.8f;
  s[12].bells = {kBellEndAm, kBellEndF, kBellEndC, kBellEndG, kBellLast, kBellHigh, kRest};
  s[12].arp = {kArpSparse, kArpSparse, kArpSparse, kArpSparse, kRest};
  s[12].brightness_from = 0.45f;
  s[12].brightness_to = 0.1f;
  s[12].boom = true;  // with the cymbal: one last hit, then the calm
  s[12].level = 0.6f;
  return s;
}();

}  // namespace

std::span<const SectionScore> score() { return kScore; }

}  // namespace music
