// The tempo map and the score: sections start on the show's cuts, hold whole beats near one
// tempo, and the pattern texts read as the notes they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "composition.h"
#include "dsp_basics.h"
#include "sequencer.h"
#include "tempo_map.h"

namespace {

// The moments the show changes scene (seconds on the show's clock).
constexpr double show_cuts[] = {14.0, 25.5,  49.7,  59.4,  70.2,  85.8,
                                93.7, 109.6, 115.0, 120.0, 125.0, 137.0};

// The score is sequenced once, on first call, and every Score test reads that same list rather
// than building its own.
const std::vector<ScoreEvent>& track_events() {
  static const std::vector<ScoreEvent> events = sequence_track();
  return events;
}

}  // namespace

TEST(TempoMap, SectionsStartOnTheCutsAndCoverTheTrack) {
  auto s = sections();
  // There is one section per cut plus an opening section that starts at zero, so the twelve cuts
  // give thirteen sections.
  ASSERT_EQ(s.size(), std::size(show_cuts) + 1);
  EXPECT_EQ(s[0].start_s, 0.0);
  for (size_t i = 0; i < std::size(show_cuts); ++i) {
    // A start may miss its cut by up to 30 ms, because each section holds a whole number of beats
    // and its start falls on that grid.
    EXPECT_NEAR(s[i + 1].start_s, show_cuts[i], 0.030) << s[i + 1].name;
  }
  EXPECT_NEAR(track_seconds(), 146.416, 0.0005);
  // The last section ends on the final sample: 6456960 / 44100 is about 146.4163 s, the same
  // length checked against 146.416 on the line above.
  EXPECT_DOUBLE_EQ(section_end_s(static_cast<int>(s.size()) - 1), 6456960.0 / 44100.0);
}

TEST(TempoMap, EveryCutIsABeatAndTheTempoStepsAtMostTwoPercent) {
  auto s = sections();
  for (int i = 0; i < static_cast<int>(s.size()); ++i) {
    // The section's last beat, reached by counting its beats at its tempo, is the next cut.
    double end_by_beats = s[i].start_s + s[i].beats * 60.0 / section_bpm(i);
    EXPECT_NEAR(end_by_beats, section_end_s(i), 1e-9) << s[i].name;
    // Steps are quarter beats, so counting a section's steps from its start must land on its end
    // just as counting its beats does.
    EXPECT_NEAR(step_time_s(i, section_steps(i)), section_end_s(i), 1e-9) << s[i].name;
    EXPECT_EQ(section_steps(i), s[i].beats * 4) << s[i].name;
    // Bars round up, so a section of 30 beats has (30 + 3) / 4 = 8 bars, the last one partial.
    EXPECT_EQ(section_bars(i), (s[i].beats + 3) / 4) << s[i].name;
    EXPECT_GT(s[i].beats, 0);
    // Each section stays within 2.5% of the main tempo, and neighbouring sections differ by at
    // most 2%.
    EXPECT_NEAR(section_bpm(i) / main_bpm(), 1.0, 0.025)
        << s[i].name << " at " << section_bpm(i) << " bpm";
    if (i > 0) {
      EXPECT_NEAR(section_bpm(i) / section_bpm(i - 1), 1.0, 0.02)
          << s[i].name << " after " << s[i - 1].name;
    }
  }
}

TEST(TempoMap, ShowTimeAllowsForTheEncoderDelay) {
  // Show time is shifted back by the encoder delay, so 0 s maps to a negative frame and 1 s maps
  // to 44100 minus the delay.
  EXPECT_EQ(show_time_to_pcm_frame(0.0), -encoder_delay_frames);
  EXPECT_EQ(show_time_to_pcm_frame(1.0), 44100 - encoder_delay_frames);
  EXPECT_EQ(show_time_to_pcm_frame(track_seconds()), pcm_frames);
  EXPECT_EQ(track_samples, 6456960);
}

TEST(ScoreText, NotesChordsAndChordTones) {
  struct NoteCase {
    const char* text;
    int midi;
  };
  // A note is a letter a to g, an optional # or b, then exactly one octave digit, with a4 as 69.
  // The letter h, a missing octave or a two-digit octave gives -1.
  for (NoteCase c : {NoteCase{"a4", 69},
                     {"c5", 72},
                     {"c#5", 73},
                     {"bb3", 58},
                     {"e6", 88},
                     {"g#5", 80},
                     {"h4", -1},
                     {"a", -1},
                     {"-", -1},
                     {"c#", -1},
                     {"a45", -1}}) {
    EXPECT_EQ(parse_note(c.text), c.midi) << c.text;
  }
  Chord am = parse_chord("Am");
  EXPECT_TRUE(am.present);
  EXPECT_EQ(am.root, 9);
  EXPECT_TRUE(am.minor);
  Chord fs = parse_chord("F#");
  EXPECT_EQ(fs.root, 6);
  EXPECT_FALSE(fs.minor);
  EXPECT_FALSE(parse_chord(".").present);
  // An unknown chord name throws, while a bad note only returns -1.
  EXPECT_THROW(parse_chord("H"), std::runtime_error);

  // A minor with its root on A2 (45), C major on C3 (48).
  Chord c = parse_chord("C");
  struct ToneCase {
    const Chord* chord;
    int root;
    const char* token;
    int midi;
  };
  // Tokens count scale degrees up from the given root. For A minor on 45, a 3 is the minor third
  // (48), 5 is 52, 7 is 55, 8 is 57, 10 is 60 and 12 is 64, while 0 drops an octave to 33. For C
  // major a 3 is the major third (52), and a trailing ! leaves the pitch unchanged.
  for (ToneCase t : {ToneCase{&am, 45, "1", 45},
                     {&am, 45, "3", 48},
                     {&am, 45, "5", 52},
                     {&am, 45, "7", 55},
                     {&am, 45, "8", 57},
                     {&am, 45, "10", 60},
                     {&am, 45, "12", 64},
                     {&am, 45, "0", 33},
                     {&c, 48, "3", 52},
                     {&c, 48, "10!", 64}}) {
    EXPECT_EQ(chord_tone(*t.chord, t.root, t.token), t.midi) << t.token;
  }
  // Degree 9 is not accepted and throws.
  EXPECT_THROW(chord_tone(am, 45, "9"), std::runtime_error);
}

TEST(Score, EverySectionIsScoredAndEveryNoteLiesInTheTrack) {
  ASSERT_EQ(score().size(), sections().size());
  const auto& events = track_events();
  ASSERT_GT(events.size(), 1000u);
  for (const ScoreEvent& e : events) {
    // A note may start as early as minus the encoder delay, because show time 0 maps there.
    EXPECT_GE(e.note.start, -encoder_delay_frames);
    EXPECT_LT(e.note.start, pcm_frames);
    EXPECT_GT(e.note.length, 0);
    EXPECT_GE(e.note.velocity, 0.0f);
    EXPECT_LE(e.note.velocity, 1.0f);
  }
}

TEST(Score, EachCutIsMarkedByAHitExactlyOnItsDownbeat) {
  const auto& events = track_events();
  for (double cut : show_cuts) {
    const int64_t at = show_time_to_pcm_frame(cut);
    bool marked = std::any_of(events.begin(), events.end(), [&](const ScoreEvent& e) {
      // A cut is marked only when a crash or boom starts on exactly the converted frame, with no
      // tolerance.
      return e.note.start == at &&
             (e.instrument == Instrument::crash || e.instrument == Instrument::boom);
    });
    EXPECT_TRUE(marked) << "cut at " << cut << " s";
  }
}

TEST(Score, TheClosingSectionHasNoBeatAndTheOthersAfterTheIntroDo) {
  const auto& events = track_events();
  auto timing = sections();
  for (size_t i = 0; i < timing.size(); ++i) {
    const int64_t from = show_time_to_pcm_frame(timing[i].start_s);
    // Each window runs from start inclusive to end exclusive, so a hit on the next cut counts
    // toward the next section.
    const int64_t to = show_time_to_pcm_frame(section_end_s(static_cast<int>(i)));
    const auto snares = std::count_if(events.begin(), events.end(), [&](const ScoreEvent& e) {
      return (e.instrument == Instrument::snare || e.instrument == Instrument::clap) &&
             e.note.start >= from && e.note.start < to;
    });
    // The opening and closing sections carry no snare or clap, and every section between them has
    // at least one.
    if (i == 0 || i + 1 == timing.size()) {
      EXPECT_EQ(snares, 0) << timing[i].name;
    } else {
      EXPECT_GT(snares, 0) << timing[i].name;
    }
  }
}
