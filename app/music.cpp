#include "app/music.h"

#include "app/no_sound_music.h"
#include "runtime/demo_state.h"
#include "sound/sound.h"

namespace {

constexpr int buffer_ms = 200;
constexpr int mixing_rate = 44100;
constexpr int software_channels = 64;

SoundError init_error = SoundError::none;
SoundStream* stream = nullptr;  // the open music, null until opened and once closed

}  // namespace

float music_version() { return music_layer_version; }

void music_configure() {
  // Always accepted: the result says nothing the layer could act on.
  sound_set_buffer_size(buffer_ms);
}

int music_device_count() { return sound_device_count(); }

const char* music_device_name(int i) { return sound_device_name(i); }

bool music_init(int device) {
  init_error = SoundError::none;
  // A device the list does not hold is an error, never the one chosen before.
  if (sound_set_device(device) && sound_init(mixing_rate, software_channels)) return true;
  init_error = sound_last_error();
  return false;
}

const char* music_failure() {
  switch (init_error) {
    case SoundError::none:
      return "";
    case SoundError::no_audio_driver:
      return "no sound output could be started on this machine";
    case SoundError::device_open_failed:
      return "the device is missing or in use";
    case SoundError::output_gone:
      return "the sound server went away";
    case SoundError::already_initialised:
      return "a sound device is open already";
    case SoundError::invalid_param:
      return "the device is not in the list";
    default:
      return "the sound output refused it";
  }
}

void music_open(const unsigned char* bytes, uint32_t size) {
  stream = sound_stream_open_memory(bytes, size);
}

bool music_start() {
  if (stream == nullptr) return false;
  return sound_stream_play(sound_any_channel, stream) != -1;
}

uint32_t music_position() { return sound_stream_position_ms(stream); }

bool music_ended() { return sound_stream_ended(stream); }

const char* music_lost() { return sound_device_lost(); }

void music_silence() {
  // Only the stream: closing the device could wait on a frozen sound server.
  if (stream != nullptr) sound_stream_close(stream);
  stream = nullptr;
}

void music_stop() {
  if (stream != nullptr) sound_stream_close(stream);
  sound_close();
  // The handle is gone with the library; nothing may use it again.
  stream = nullptr;
}

void music_sync_callback(uint8_t param) { demo.sync_byte.store(param, std::memory_order_relaxed); }

const MusicInterface& music_layer() {
  static const MusicInterface sound_library{
      music_version, music_configure, music_device_count, music_device_name, music_init,
      music_open,    music_start,     music_position,     music_ended,       music_lost,
      music_silence, music_stop,      music_failure};
  return with_no_sound(sound_library);
}
