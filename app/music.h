#pragma once
// The program's music layer over our sound library. What every music layer
// promises is MusicInterface's (show/music_interface.h); the sound library
// (sound/sound.h) knows only devices, streams and positions. What this layer
// asks of the library is kept here, and nowhere below:
//   version    music_layer_version, the layer's own (the start-up checks it)
//   configure  a 200 ms buffer; the machine's one audio output, so there is
//              no output type to choose
//   init       the chosen device (-1 the default) at 44100 Hz with 64
//              software channels; no flags
//   open       the music is a stream read in place from the bytes, played
//              once, in the MP3's own layout (the stream mode 0x8029: from
//              memory, play once; its mono and 8-bit give way to the data's
//              layout). Bytes are never a module song (tracker music): no
//              module format is understood, so the music is always the stream
//   start      the stream on any free channel
//   sync       a module song's sync effects would hand their byte to
//              music_sync_callback, which stores it in demo.sync_byte for
//              scene 3; a stream has none, so the byte stays 0
// Main thread only, except music_sync_callback (a playback thread).
#include <cstdint>

#include "show/music_interface.h"

// The layer's operations, each the MusicInterface member of the same name
// (show/music_interface.h says what each promises).
float music_version();
void music_configure();
int music_device_count();
const char* music_device_name(int i);
bool music_init(int device);
void music_open(const unsigned char* bytes, uint32_t size);
bool music_start();
uint32_t music_position();
bool music_ended();
const char* music_lost();
void music_silence();
void music_stop();
const char* music_failure();
// A module song's sync effect: stores `param` in demo.sync_byte.
void music_sync_callback(uint8_t param);

// The operations above as the one MusicInterface of the program, with the
// device list's "No sound" (app/no_sound_music.h).
const MusicInterface& music_layer();
