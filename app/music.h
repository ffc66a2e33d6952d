#pragma once
// The program's music layer over our sound library: what the start-up and the
// run call, with the values they pass and the results they rely on. The sound
// library (sound/sound.h) knows only devices, streams and positions; what the
// layer promises beyond that is kept here, and nowhere below:
//   version    music_layer_version, the layer's own (the start-up checks it)
//   configure  a 200 ms buffer; the machine's one audio output, so there is
//              no output type to choose
//   init       the chosen device (-1 the default) at 44100 Hz with 64
//              software channels; no flags
//   open       the music is a stream read in place from demo.music_data, played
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

float music_version();                 // music_layer_version
void music_configure();                // buffer 200 ms
int music_driver_count();              // sound devices of the machine's output
const char* music_driver_name(int i);  // 0 <= i < count (else null); owned by the library
bool music_init(int driver);           // driver index, -1 for the default device
void music_open();                     // fills demo.music_stream (null when the bytes are no music)
bool music_start();                    // true when the music started
uint32_t music_position();             // play position in ms, 0 until playback begun
bool music_ended();                    // the whole stream has been heard
const char* music_lost();              // why the device stopped for good; null while it plays
void music_silence();                  // closes the stream at once, the device left open
void music_stop();                     // closes the stream and the library
const char* music_failure();           // why the last music_init failed, in the viewer's words
void music_sync_callback(uint8_t param);  // stores param in demo.sync_byte

// The operations above as the one MusicInterface of the program, with the
// device list's "No sound" (app/no_sound_music.h).
const MusicInterface& music_layer();
