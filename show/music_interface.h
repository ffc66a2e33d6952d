#pragma once
// The music layer's operations as one value, and what every music layer
// promises (the program's over our sound library, app/music.h; the page's on
// Web Audio): built once by the program, handed to the start-up, the setup
// dialog's handler and the run, and replaced by one fake in the tests. Main
// thread only.
#include <cstdint>

struct MusicInterface {
  float (*version)();                 // the layer's version: music_layer_version
  void (*configure)();                // the layer's settings (a buffer size), before anything else
  int (*device_count)();              // sound devices of the machine's output
  const char* (*device_name)(int i);  // 0 <= i < count, else nullptr
  // A listed index, -1 for the default device, or music_no_sound: no device
  // at all, the music is silent and its position follows the system clock.
  bool (*init)(int device);
  // Loads the music from `bytes` (in place: they stay valid for the run).
  void (*open)(const unsigned char* bytes, uint32_t size);
  bool (*start)();                    // true when the music started
  uint32_t (*position)();             // play position in ms, 0 until playback has begun
  bool (*ended)();                    // the whole music has been heard
  // Null while the sound device plays; once it stopped for good (the sound
  // server went away, the device was removed), a few words why.
  const char* (*lost)();
  // Takes the music off the device for good and returns at once, whatever
  // the device does (a frozen sound server included); position reads 0 after.
  void (*silence)();
  void (*stop)();                     // frees the music and closes the sound device
  // Why the last init failed, in the viewer's words ("no sound output could
  // be started on this machine"); names no library. Valid until the next init.
  const char* (*failure)();
};

// The version of the music layer the program was written for. Every layer
// reports it, and the start-up goes on only with a layer that does
// (app/version_check.h): a layer built for another version is refused.
constexpr float music_layer_version = 3.33f;

// The device of init that plays no sound.
constexpr int music_no_sound = -2;
