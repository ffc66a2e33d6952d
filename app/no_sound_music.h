#pragma once
// The device list's "No sound" over any music layer (our sound library in the
// programs, Web Audio in the page): init(music_no_sound) opens no device and
// leaves the layer below untouched; the music is silent, its position the
// system clock's time since its start (at least 1 once started), and it
// counts as ended from its start, so the show keeps the system clock's time.
// Every other device, and every call after another init, goes to the layer
// below. Main thread only.
#include "show/music_interface.h"

// The layer below with "No sound" added. One layer below per program: the
// last one handed in is the one used.
const MusicInterface& with_no_sound(const MusicInterface& below);
