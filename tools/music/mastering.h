// The last stage: loudness measured the way broadcast meters do (K-weighted, gated) and a
// look-ahead peak limiter, so the track sits at a steady level without clipping.
#pragma once
#include "stereo_buffer.h"

// Integrated loudness in LUFS (K-weighting, 400 ms blocks, absolute and relative gates).
// Returns -70 or lower for silence.
double integrated_loudness(const StereoBuffer& pcm);

// Largest absolute sample, and the largest value between samples estimated by 4x
// interpolation (what a true-peak meter reports), both as linear amplitude.
double sample_peak(const StereoBuffer& pcm);
double true_peak_estimate(const StereoBuffer& pcm);

// Limits both channels together so that no sample exceeds `ceiling` (linear), with a
// look-ahead so the gain is already down when a peak arrives.
void apply_limiter(StereoBuffer& pcm, float ceiling, double lookahead_s, double release_s);

// Scales the mix to `target_lufs` and limits it below `ceiling_dbfs`, re-measuring after the
// limiter because limiting takes some loudness away.
void master(StereoBuffer& pcm, double target_lufs, double ceiling_dbfs);
