#pragma once
// The run of the show: the platform's display with the show inside it and the
// music as the clock's source.
#include "app/setup_dialog_handler.h"
#include "show/music_interface.h"

// Opens the display as the viewer chose, prepares the scenes, starts `music`
// and the clock, and runs the show until a quit ends the process. Returns
// only when the music failed to start, with the display restored.
void run_show(const MusicInterface& music, const RunChoice& choice);
