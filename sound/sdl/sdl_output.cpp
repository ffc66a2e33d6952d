#include "sound/sdl/sdl_output.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <string>
#include <vector>

#include "sound/sdl/alsa_quiet.h"

namespace {

struct SdlOutput {
  bool audio_up = false;             // we hold one reference on SDL's audio subsystem
  std::vector<std::string> devices;  // SDL's output devices at the last listing
  SDL_AudioDeviceID device = 0;      // non-zero while open

  SoundMixFunction mix = nullptr;
  void* mix_user = nullptr;
  uint32_t rate = 0;
  uint32_t period = 0;  // frames of one pull
  // Written by SDL's audio thread only: a pull's start and the frames given to
  // SDL before it, published together (the count last, odd while writing).
  std::atomic<uint32_t> pull_version{0};
  std::atomic<uint64_t> frames_before{0};
  std::atomic<int64_t> pull_start_ns{0};
  uint64_t frames_handed = 0;  // SDL's thread only
  uint64_t last_heard = 0;     // main thread only
};

SdlOutput output;

bool start_audio() {
  if (output.audio_up) return true;
  // SDL must not take over SIGINT and SIGTERM: the program is not an SDL program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Morvane");
  // A machine without a sound card: our own message says so, not ALSA's lines.
  quiet_alsa_errors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  output.audio_up = true;
  return true;
}

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void pull(void*, Uint8* bytes, int length) {
  const uint32_t frames = static_cast<uint32_t>(length) / 4;
  // SDL asks for more when its device is about to run out of what it was
  // given before: one pull's worth still waits in the driver.
  output.pull_version.fetch_add(1, std::memory_order_acq_rel);
  output.frames_before.store(output.frames_handed, std::memory_order_relaxed);
  output.pull_start_ns.store(monotonic_ns(), std::memory_order_relaxed);
  output.pull_version.fetch_add(1, std::memory_order_release);
  output.mix(output.mix_user, reinterpret_cast<int16_t*>(bytes), frames);
  output.frames_handed += frames;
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
  output.rate = rate;
  output.frames_handed = 0;
  output.frames_before.store(0);
  output.pull_start_ns.store(0);
  output.last_heard = 0;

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
  output.period = obtained.samples;
  *obtained_period_frames = obtained.samples;
  SDL_PauseAudioDevice(opened, 0);
  return SoundError::none;
}

// SDL tells no latency: the heard frames are those handed over before the
// last pull less the one pull's worth that waits in the driver, advancing with
// the clock since that pull began (by one pull's worth at most, which is when
// the next pull is due).
uint64_t frames_heard() {
  uint64_t before = 0;
  int64_t start_ns = 0;
  for (;;) {
    const uint32_t version = output.pull_version.load(std::memory_order_acquire);
    before = output.frames_before.load(std::memory_order_relaxed);
    start_ns = output.pull_start_ns.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (version % 2 == 0 && output.pull_version.load(std::memory_order_relaxed) == version) break;
  }
  if (before == 0) return output.last_heard;  // the first pull's sound is not out yet
  const int64_t since_ns = std::max<int64_t>(0, monotonic_ns() - start_ns);
  const uint64_t played_since =
      std::min<uint64_t>(output.period, static_cast<uint64_t>(since_ns) * output.rate / 1000000000);
  const uint64_t heard = before - std::min<uint64_t>(before, output.period) + played_since;
  if (heard > output.last_heard) output.last_heard = heard;
  return output.last_heard;
}

// SDL marks a device that failed or was unplugged as stopped, and from then
// on plays its silence without pulling.
const char* lost() {
  if (output.device == 0 || SDL_GetAudioDeviceStatus(output.device) != SDL_AUDIO_STOPPED)
    return nullptr;
  return "the sound device went away";
}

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

const SoundOutput sdl_output = {"sdl",        available, device_count, device_name, open,
                                frames_heard, lost,      close,        release};
