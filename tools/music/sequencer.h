// Turns the score into timed notes: each section's parts, read bar by bar and placed on the
// tempo map, each note with the instrument that plays it.
#pragma once
#include <vector>

#include "sequence_parts.h"

// Every note of the track, in a fixed order (the order seeds the noise voices).
std::vector<ScoreEvent> sequence_track();
