// Whole-bus effects: room, echo, the kick's ducking and a low-cut. They process a bus in place.
#pragma once
#include <cstdint>
#include <vector>

#include "stereo_buffer.h"

// A Schroeder-Moorer room (parallel damped combs into series all-passes), 100 % wet.
void apply_reverb(StereoBuffer& bus, float room_size, float damping);

// Ping-pong echo, 100 % wet: the first repeat on the left, the next on the right, each darker.
void apply_ping_pong_delay(StereoBuffer& bus, double delay_s, float feedback);

// Pumps the bus down at each kick and lets it swell back: the groove's breathing.
void apply_ducking(StereoBuffer& bus, const std::vector<int64_t>& kick_frames, float depth,
                   double recover_s);

// Makes the bus mono below `hz`: the side signal (L - R) passes a fourth-order high-pass.
void apply_mono_below(StereoBuffer& bus, double hz);

// Removes what lies above `hz` (second-order low-pass).
void apply_low_pass(StereoBuffer& bus, double hz);

// Removes rumble and offset below `hz` (second-order high-pass).
void apply_high_pass(StereoBuffer& bus, double hz);
