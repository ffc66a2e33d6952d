#pragma once
// The program's music layer over our sound library: what the start-up and the
// run call, with the values they pass and the results they rely on. Main thread
// only, except music_sync_callback (the library's playback thread).
#include <cstdint>

#include "show/music_interface.h"

struct SoundSong;

float music_version();                 // the sound library's version (3.33)
void music_configure();                // buffer 200 ms, standard audio output
int music_driver_count();              // sound devices of the configured output
const char* music_driver_name(int i);  // 0 <= i < count (else null); owned by the library
bool music_init(int driver);           // driver index, -1 for the default device
void music_open();                     // fills demo.music_song and demo.music_stream
bool music_start();                    // true when the music started
uint32_t music_position();             // play position in ms, 0 until playback begun
bool music_ended();                    // the whole stream has been heard
const char* music_lost();              // why the device stopped for good; null while it plays
void music_silence();                  // closes the stream at once, the device left open
void music_stop();                     // frees the song or stream, closes the library
const char* music_failure();           // why the last music_init failed, in the viewer's words
void music_sync_callback(SoundSong* song, uint8_t param);  // stores param in demo.sync_byte

// The operations above as the one MusicInterface of the program, with the
// device list's "No sound" (app/no_sound_music.h).
const MusicInterface& music_layer();
