#include "sound/sdl/sdl_output.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

struct SdlOutput {
  bool audio_up = false;             // we hold one reference on SDL's audio subsystem
  std::vector<std::string> devices;  // SDL's output devices at the last listing
  SDL_AudioDeviceID device = 0;      // non-zero while open

  SoundMixFunction mix = nullptr;
  void* mix_user = nullptr;
  // Written by SDL's audio thread only.
  std::atomic<uint64_t> frames_handed{0};   // every frame given to SDL
  std::atomic<uint64_t> frames_before{0};   // those given before the pull under way
};

SdlOutput output;

bool start_audio() {
  if (output.audio_up) return true;
  // SDL must not take over SIGINT and SIGTERM: the program is not an SDL program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Morvane");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  output.audio_up = true;
  return true;
}

void pull(void*, Uint8* bytes, int length) {
  const uint32_t frames = static_cast<uint32_t>(length) / 4;
  const uint64_t handed = output.frames_handed.load(std::memory_order_relaxed);
  // SDL asks for more once its device has consumed what it was given before.
  output.frames_before.store(handed, std::memory_order_relaxed);
  output.mix(output.mix_user, reinterpret_cast<int16_t*>(bytes), frames);
  output.frames_handed.store(handed + frames, std::memory_order_relaxed);
}

bool available() { return true; }

int device_count() {
  output.devices.clear();
  if (!start_audio()) return -1;
  const int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    output.devices.emplace_back(name != nullptr ? name : "");
  }
  return static_cast<int>(output.devices.size());
}

const char* device_name(int i) {
  if (i < 0 || i >= static_cast<int>(output.devices.size())) return nullptr;
  return output.devices[static_cast<size_t>(i)].c_str();
}

SoundError open(int device, uint32_t rate, uint32_t period_frames, SoundMixFunction mix, void* user,
                uint32_t* obtained_period_frames) {
  if (!start_audio()) return SoundError::no_audio_driver;
  const char* name = nullptr;  // SDL's default device
  if (device >= 0) {
    if (device >= static_cast<int>(output.devices.size())) return SoundError::device_open_failed;
    name = output.devices[static_cast<size_t>(device)].c_str();
  }
  output.mix = mix;
  output.mix_user = user;
  output.frames_handed.store(0);
  output.frames_before.store(0);

  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(rate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = static_cast<Uint16>(period_frames);
  wanted.callback = pull;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts for the hardware, so the mix always
  // produces exactly this format.
  const SDL_AudioDeviceID opened = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
  if (opened == 0) return SoundError::device_open_failed;
  output.device = opened;
  *obtained_period_frames = obtained.samples;
  SDL_PauseAudioDevice(opened, 0);
  return SoundError::none;
}

uint64_t frames_heard() { return output.frames_before.load(std::memory_order_relaxed); }

void close() {
  if (output.device == 0) return;
  // Joins SDL's audio thread: from here on no pull runs.
  SDL_CloseAudioDevice(output.device);
  output.device = 0;
}

void release() {
  close();
  output.devices.clear();
  if (output.audio_up) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output.audio_up = false;
  }
}

}  // namespace

const SoundOutput sdl_output = {"sdl", available, device_count, device_name, open, frames_heard, close, release};
