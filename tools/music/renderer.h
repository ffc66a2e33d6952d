// Renders the whole track to PCM: sequences the score, plays every note, mixes the buses
// through their effects and masters the result. Deterministic: the same build gives the same
// samples every time.
#pragma once
#include "stereo_buffer.h"

// The mix leaves out the top that the encoder would drop, so the decoded stream reads what the
// mastering aimed at.
constexpr double track_target_lufs = -14.0;
// Sample-peak ceiling of the limiter; the encoder's overshoot must still stay below -1 dBTP.
constexpr double track_ceiling_dbfs = -3.0;

// pcm_frames frames of 44.1 test_pitches_hz stereo in [-1, 1], ready for the encoder (which delays
// it by encoder_delay_frames, so frame 0 is heard at show time encoder_delay_frames / 44100 s).
StereoBuffer render_track();
