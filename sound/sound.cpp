// The library's state, its configuration and the SDL2 output device.
#include "sound/sound.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sound/mixer.h"
#include "sound/stream.h"

namespace {

struct SoundLibrary {
  // Configuration, kept across sound_close.
  int buffer_ms = 200;
  int output = sound_output_standard;
  int driver = sound_default_driver;

  bool sdl_audio_up = false;              // we hold one reference on SDL's audio subsystem
  std::vector<std::string> driver_names;  // SDL's output devices at the last listing

  SDL_AudioDeviceID device = 0;           // non-zero while initialised
  uint32_t rate = 0;
  uint32_t ring_frames = 0;               // each stream's decoded-audio buffer
  uint32_t refill_interval_ms = 10;       // how often a decoder tops its ring up
  Mixer mixer;
  std::vector<SoundStream*> streams;      // every open stream

  SoundError last_error = SoundError::none;
};

SoundLibrary library;

bool fail(SoundError error) {
  library.last_error = error;
  return false;
}

bool succeed() {
  library.last_error = SoundError::none;
  return true;
}

bool start_sdl_audio() {
  if (library.sdl_audio_up) return true;
  // SDL must not take over SIGINT and SIGTERM: the program is not an SDL program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Morvane");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  library.sdl_audio_up = true;
  return true;
}

void list_drivers() {
  library.driver_names.clear();
  const int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    library.driver_names.emplace_back(name != nullptr ? name : "");
  }
}

uint32_t largest_power_of_two_at_most(uint32_t value) {
  uint32_t power = 1;
  while (power * 2 <= value) power *= 2;
  return power;
}

}  // namespace

float sound_version() { return 3.33f; }

SoundError sound_last_error() { return library.last_error; }

bool sound_set_buffer_size(int milliseconds) {
  if (milliseconds < 25 || milliseconds > 2000) return fail(SoundError::invalid_param);
  library.buffer_ms = milliseconds;
  return succeed();
}

bool sound_set_output(int output) {
  if (output != sound_output_standard) return fail(SoundError::invalid_param);
  library.output = output;
  return succeed();
}

int sound_driver_count() {
  if (!start_sdl_audio()) {
    library.driver_names.clear();
    fail(SoundError::no_audio_driver);
    return 0;
  }
  list_drivers();
  succeed();
  return static_cast<int>(library.driver_names.size());
}

const char* sound_driver_name(int i) {
  if (i < 0 || i >= static_cast<int>(library.driver_names.size())) {
    fail(SoundError::invalid_param);
    return nullptr;
  }
  succeed();
  return library.driver_names[static_cast<size_t>(i)].c_str();
}

bool sound_set_driver(int driver) {
  if (driver != sound_default_driver) {
    if (library.driver_names.empty()) sound_driver_count();
    if (driver < 0 || driver >= static_cast<int>(library.driver_names.size())) {
      return fail(SoundError::invalid_param);
    }
  }
  library.driver = driver;
  return succeed();
}

bool sound_init(int rate, int channels, uint32_t flags) {
  if (library.device != 0) return fail(SoundError::already_initialised);
  if (rate < 8000 || rate > 192000 || channels < 1 || channels > sound_max_channels || flags != 0) {
    return fail(SoundError::invalid_param);
  }
  if (!start_sdl_audio()) return fail(SoundError::no_audio_driver);

  const char* device_name = nullptr;  // SDL's default device
  if (library.driver != sound_default_driver) {
    if (library.driver >= static_cast<int>(library.driver_names.size())) {
      return fail(SoundError::invalid_param);
    }
    device_name = library.driver_names[static_cast<size_t>(library.driver)].c_str();
  }

  const uint32_t ring_frames = static_cast<uint32_t>(
      std::max<int64_t>(1, static_cast<int64_t>(rate) * library.buffer_ms / 1000));
  // The device takes a quarter of the ring or less per callback, so a decoder
  // that tops up between callbacks keeps several of them in hand.
  const uint32_t device_frames =
      std::clamp<uint32_t>(largest_power_of_two_at_most(ring_frames / 4), 64, 16384);

  for (auto& slot : library.mixer.channels) slot.store(nullptr);
  library.mixer.channel_count = channels;

  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = static_cast<Uint16>(device_frames);
  wanted.callback = mix_channels;
  wanted.userdata = &library.mixer;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts for the hardware, so the callback always
  // mixes exactly this format.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(device_name, 0, &wanted, &obtained, 0);
  if (device == 0) {
    library.mixer.channel_count = 0;
    return fail(SoundError::device_open_failed);
  }
  library.device = device;
  library.rate = static_cast<uint32_t>(rate);
  library.ring_frames = std::max(ring_frames, 2 * static_cast<uint32_t>(obtained.samples));
  library.refill_interval_ms = static_cast<uint32_t>(std::clamp(library.buffer_ms / 8, 1, 10));
  SDL_PauseAudioDevice(device, 0);
  return succeed();
}

void sound_close() {
  if (library.device != 0) {
    // Joins SDL's audio thread: from here on no callback runs.
    SDL_CloseAudioDevice(library.device);
    library.device = 0;
  }
  for (SoundStream* stream : library.streams) destroy_stream(stream);
  library.streams.clear();
  for (auto& slot : library.mixer.channels) slot.store(nullptr);
  library.mixer.channel_count = 0;
  library.driver_names.clear();
  if (library.sdl_audio_up) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    library.sdl_audio_up = false;
  }
  library.rate = 0;
  succeed();
}

SoundSong* sound_song_load_memory(const unsigned char* data, uint32_t size) {
  fail(data == nullptr || size == 0 ? SoundError::invalid_param : SoundError::unsupported_format);
  return nullptr;
}

bool sound_song_set_sync_callback(SoundSong* song, SoundSyncCallback callback) {
  // No song can exist (see sound_song_load_memory), so there is none to call back from.
  return fail(SoundError::invalid_param);
}

bool sound_song_play(SoundSong* song) { return fail(SoundError::invalid_param); }

bool sound_song_free(SoundSong* song) { return fail(SoundError::invalid_param); }

SoundStream* sound_stream_open_memory(const unsigned char* data, uint32_t mode, uint32_t size) {
  if (library.device == 0) {
    fail(SoundError::not_initialised);
    return nullptr;
  }
  if (data == nullptr || size == 0 || (mode & sound_load_memory) == 0) {
    fail(SoundError::invalid_param);
    return nullptr;
  }
  SoundError error = SoundError::none;
  SoundStream* stream =
      create_stream(data, size, library.rate, library.ring_frames, library.refill_interval_ms, &error);
  if (stream == nullptr) {
    fail(error);
    return nullptr;
  }
  library.streams.push_back(stream);
  succeed();
  return stream;
}

int sound_stream_play(int channel, SoundStream* stream) {
  if (stream == nullptr) {
    fail(SoundError::invalid_param);
    return -1;
  }
  if (stream->state.load() != StreamState::ready) {
    fail(SoundError::already_played);
    return -1;
  }
  if (channel != sound_any_channel && (channel < 0 || channel >= library.mixer.channel_count)) {
    fail(SoundError::invalid_param);
    return -1;
  }
  const int playing_on = attach_stream(library.mixer, channel, stream);
  if (playing_on < 0) {
    fail(SoundError::no_free_channel);
    return -1;
  }
  succeed();
  return playing_on;
}

uint32_t sound_stream_position_ms(const SoundStream* stream) {
  if (stream == nullptr) return 0;
  const uint64_t frames = stream->played_frames.load(std::memory_order_relaxed);
  return static_cast<uint32_t>(frames * 1000 / stream->rate);
}

bool sound_stream_close(SoundStream* stream) {
  auto found = std::find(library.streams.begin(), library.streams.end(), stream);
  if (stream == nullptr || found == library.streams.end()) return fail(SoundError::invalid_param);
  detach_stream(library.mixer, stream);
  library.streams.erase(found);
  destroy_stream(stream);
  return succeed();
}
