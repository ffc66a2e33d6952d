#pragma once
// The start-up's check that the music layer is the version the program was
// written for (music_layer_version).
#include <string>

#include "show/music_interface.h"

// True when `version` equals 3.33, compared as single-precision values.
bool sound_version_ok(float version);
// "you are using dll version <version> instead of 3.33", both numbers in the
// stream's default format (at most 6 significant digits, no trailing zeros).
std::string sound_version_message(float version);
