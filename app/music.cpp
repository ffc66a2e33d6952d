#include "app/music.h"

#include "app/no_sound_music.h"
#include "runtime/demo_state.h"
#include "sound/sound.h"

namespace {

constexpr int buffer_ms = 200;
constexpr int mixing_rate = 44100;
constexpr int software_channels = 64;
// From memory, play once; mono and 8-bit give way to the MP3's own layout.
constexpr uint32_t stream_mode = sound_load_memory | sound_mono | sound_8bits | sound_loop_off;
static_assert(stream_mode == 0x8029);

SoundError init_error = SoundError::none;

}  // namespace

float music_version() { return sound_version(); }

void music_configure() {
  // Results ignored: both values are always accepted.
  sound_set_buffer_size(buffer_ms);
  sound_set_output(sound_output_standard);
}

int music_driver_count() { return sound_driver_count(); }

const char* music_driver_name(int i) { return sound_driver_name(i); }

bool music_init(int driver) {
  init_error = SoundError::none;
  sound_set_driver(driver);  // a listed index or -1, always accepted: result ignored
  if (sound_init(mixing_rate, software_channels, 0)) return true;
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
    case SoundError::already_initialised:
      return "a sound device is open already";
    default:
      return "the sound output refused it";
  }
}

void music_open() {
  demo.music_song = sound_song_load_memory(demo.music_data, demo.music_size);
  if (demo.music_song != nullptr)
    sound_song_set_sync_callback(demo.music_song, music_sync_callback);
  // Opened whether or not the bytes were a song.
  demo.music_stream = sound_stream_open_memory(demo.music_data, stream_mode, demo.music_size);
}

bool music_start() {
  if (demo.music_song != nullptr) return sound_song_play(demo.music_song);
  if (demo.music_stream != nullptr)
    return sound_stream_play(sound_any_channel, demo.music_stream) != -1;
  return false;
}

uint32_t music_position() { return sound_stream_position_ms(demo.music_stream); }

bool music_ended() { return sound_stream_ended(demo.music_stream); }

const char* music_lost() { return sound_device_lost(); }

void music_silence() {
  // Only the stream: closing the device could wait on a frozen sound server.
  if (demo.music_stream != nullptr) sound_stream_close(demo.music_stream);
  demo.music_stream = nullptr;
}

void music_stop() {
  if (demo.music_song != nullptr) {
    sound_song_free(demo.music_song);
  } else if (demo.music_stream != nullptr) {
    sound_stream_close(demo.music_stream);
  }
  sound_close();
  // The handles are gone with the library; nothing may use them again.
  demo.music_song = nullptr;
  demo.music_stream = nullptr;
}

void music_sync_callback(SoundSong* song, uint8_t param) {
  demo.sync_byte.store(param, std::memory_order_relaxed);
}

const MusicInterface& music_layer() {
  static const MusicInterface sound_library{
      music_version, music_configure, music_driver_count, music_driver_name, music_init,
      music_open,    music_start,     music_position,     music_ended,       music_lost,
      music_silence, music_stop,      music_failure};
  return with_no_sound(sound_library);
}
