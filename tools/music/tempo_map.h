// When the music happens. The show cuts from scene to scene at fixed moments; the track is
// built as sections that start exactly at those moments, each a whole number of beats at its
// own steady tempo, so every cut falls on a beat. The sections' tempos stay so close to one
// another (within 2 % from one section to the next) that the groove runs on across the cuts;
// where a section's beats are not a whole number of 4/4 bars, its last bar is a short one
// (one to three beats) that leads into the cut.
//
// Times here are "show time": seconds from the first decoded sample of the stream, which is
// when the clock of the show starts. The encoder delays everything it is given by
// encoder_delay_frames, so show time t is PCM frame t * rate - encoder_delay_frames.
#pragma once
#include <cstdint>
#include <span>

constexpr int64_t stream_frames = 5605;
constexpr int64_t samples_per_mp3_frame = 1152;
constexpr int64_t track_samples = stream_frames * samples_per_mp3_frame;  // 6 456 960 per channel
constexpr int64_t encoder_delay_frames = 1105;
// The PCM handed to the encoder: after its delay, the last decoded sample is the last PCM sample.
constexpr int64_t pcm_frames = track_samples - encoder_delay_frames;
constexpr int steps_per_bar = 16;

struct SectionTiming {
  const char* name;
  double start_s;  // the scene cut the section begins on
  int beats;
};

// All sections in order; the last one runs to the end of the track.
std::span<const SectionTiming> sections();

double track_seconds();             // 146.416
double section_end_s(int section);  // the next start, or the end of the track
double bar_seconds(int section);    // of a whole 4/4 bar at the section's tempo
int section_bars(int section);      // bars, the short last one included
int section_steps(int section);     // sixteenth steps up to the next cut
double section_bpm(int section);
double main_bpm();  // the tempo the sections stay close to
// Show time of a sixteenth step (may run past the section's end for notes that ring on).
double step_time_s(int section, double step);
// PCM frame for a show time (negative inside the encoder's delay).
int64_t show_time_to_pcm_frame(double seconds);
