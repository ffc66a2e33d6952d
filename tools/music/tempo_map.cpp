#include "tempo_map.h"

#include <array>
#include <cmath>

#include "dsp_basics.h"

namespace {

// The cuts of the show and how many beats each section holds: one beat count per section
// chosen so that no tempo differs from the one before by more than 2 %.
constexpr std::array<SectionTiming, 13> section_table = {{
    {"intro", 0.0, 42},              // 180.0 bpm, block title (10 bars and 2 beats)
    {"lift-off", 14.0, 34},          // 177.4 bpm, fractal morph (8 bars and 2 beats)
    {"tunnel", 25.5, 72},            // 178.5 bpm
    {"rings", 49.7, 29},             // 179.4 bpm (7 bars and 1 beat)
    {"tunnel again", 59.4, 32},      // 177.8 bpm
    {"rings again", 70.2, 46},       // 176.9 bpm (11 bars and 2 beats)
    {"walker", 85.8, 23},            // 174.7 bpm, breakdown (5 bars and 3 beats)
    {"creatures", 93.7, 47},         // 177.4 bpm (11 bars and 3 beats)
    {"plasma", 109.6, 16},           // 177.8 bpm
    {"creatures again", 115.0, 15},  // 180.0 bpm (3 bars and 3 beats)
    {"plasma again", 120.0, 15},     // 180.0 bpm (3 bars and 3 beats)
    {"walker again", 125.0, 36},     // 180.0 bpm, the last full stretch
    {"credits", 137.0, 28},          // 178.4 bpm, decays to silence
}};

constexpr double main_tempo_bpm = 178.4;

}  // namespace

std::span<const SectionTiming> sections() { return section_table; }

double track_seconds() { return static_cast<double>(track_samples) / sample_rate_hz; }

double section_end_s(int section) {
  return section + 1 < static_cast<int>(section_table.size()) ? section_table[section + 1].start_s
                                                              : track_seconds();
}

double section_bpm(int section) {
  return 60.0 * section_table[section].beats /
         (section_end_s(section) - section_table[section].start_s);
}

double bar_seconds(int section) { return 240.0 / section_bpm(section); }

int section_bars(int section) { return (section_table[section].beats + 3) / 4; }

int section_steps(int section) { return section_table[section].beats * steps_per_bar / 4; }

double main_bpm() { return main_tempo_bpm; }

double step_time_s(int section, double step) {
  return section_table[section].start_s + step * bar_seconds(section) / steps_per_bar;
}

int64_t show_time_to_pcm_frame(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * sample_rate_hz)) - encoder_delay_frames;
}
