// PLACEHOLDER until the music layer lands.
#include "app/music.h"
float music_version() { return 3.33f; }
void music_configure() {}
int music_driver_count() { return 0; }
const char* music_driver_name(int) { return ""; }
bool music_init(int) { return true; }
void music_open() {}
bool music_start() { return true; }
uint32_t music_position() { return 1; }
void music_stop() {}
void music_sync_callback(SoundSong*, uint8_t) {}
