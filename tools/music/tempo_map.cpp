#include "tempo_map.h"

#include <array>
#include <cmath>

#include "dsp_basics.h"

namespace {

// The cuts of the show and how many bars each section holds. The bar counts are chosen so that
// every section's tempo stays within about five percent of the main tempo.
constexpr std::array<SectionTiming, 13> section_table = {{
    {"intro", 0.0, 11},         // 188.6 bpm, block title
    {"lift-off", 14.0, 9},      // 187.8 bpm, fractal morph
    {"tunnel", 25.5, 18},       // 178.5 bpm
    {"rings", 49.7, 7},         // 173.2 bpm
    {"tunnel again", 59.4, 8},  // 177.8 bpm
    {"rings again", 70.2, 12},  // 184.6 bpm
    {"walker", 85.8, 6},        // 182.3 bpm, breakdown
    {"creatures", 93.7, 12},    // 181.1 bpm
    {"plasma", 109.6, 4},       // 177.8 bpm
    {"creatures again", 115.0, 4},  // 192.0 bpm
    {"plasma again", 120.0, 4},     // 192.0 bpm
    {"finale", 125.0, 9},           // 180.0 bpm
    {"credits", 137.0, 7},          // 178.4 bpm, decays to silence
}};

constexpr double main_tempo_bpm = 182.6;

}  // namespace

std::span<const SectionTiming> sections() { return section_table; }

double track_seconds() { return static_cast<double>(track_samples) / sample_rate_hz; }

double section_end_s(int section) {
  return section + 1 < static_cast<int>(section_table.size()) ? section_table[section + 1].start_s : track_seconds();
}

double bar_seconds(int section) { return (section_end_s(section) - section_table[section].start_s) / section_table[section].bars; }

double section_bpm(int section) { return 240.0 / bar_seconds(section); }

double main_bpm() { return main_tempo_bpm; }

double step_time_s(int section, double step) {
  return section_table[section].start_s + step * bar_seconds(section) / steps_per_bar;
}

int64_t show_time_to_pcm_frame(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * sample_rate_hz)) - encoder_delay_frames;
}
