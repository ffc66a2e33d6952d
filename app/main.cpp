// Morvane: the setup dialog, then the show.
#include "app/music.h"
#include "app/start_up.h"

int main() { return run_start_up(music_layer(), program_steps()); }
