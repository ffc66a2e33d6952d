// The library's state, its configuration and the choice of output; the
// output and the decoder themselves are backends (sound/backends.h).
#include "sound/sound.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sound/backends.h"
#include "sound/mixer.h"
#include "sound/stream.h"

namespace {

// Which device of an output it is: the output's own identity for it (the name
// where it has none), and how many devices of the same identity came before
// it in the list (always 0 where the identity is unique).
struct DeviceIdentity {
  std::string id;
  int rank = 0;
  bool operator==(const DeviceIdentity&) const = default;
};

struct ListedDevice {
  std::string name;  // as shown: unlike every other entry of the list
  DeviceIdentity identity;
};

struct SoundLibrary {
  // Configuration, kept across sound_close.
  int buffer_ms = 200;
  bool default_device = true;
  DeviceIdentity device;                       // the chosen device, to find it again
  const SoundOutput* device_output = nullptr;  // the output whose list it was chosen from

  const SoundOutput* output = nullptr;    // the output in use, from its first listing or init
  const SoundDecoder* decoder = nullptr;  // the decoder of the same set of backends
  // The list that sound_device_count read: the one the caller's indices point
  // into. Only sound_device_count replaces it; sound_init looks the chosen
  // device up in a listing of its own, so a failed init never shifts it.
  std::vector<ListedDevice> shown;
  std::vector<ListedDevice> lookup;  // the output's devices at sound_init's listing

  bool open = false;  // initialised: the output's device runs
  uint32_t rate = 0;
  uint32_t ring_frames = 0;          // each stream's decoded-audio buffer
  uint32_t refill_interval_ms = 10;  // how often a decoder tops its ring up
  Mixer mixer;
  std::vector<SoundStream*> streams;  // every open stream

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

// Takes the first available output of the build's backends, releasing the one
// used before if the choice changed. Keeps the current one while a device runs.
void choose_output() {
  if (library.open) return;
  const SoundBackends backends = sound_backends();
  const SoundOutput* chosen = nullptr;
  for (int i = 0; i < backends.output_count && chosen == nullptr; ++i) {
    if (backends.outputs[i]->available()) chosen = backends.outputs[i];
  }
  if (library.output != nullptr && library.output != chosen) library.output->release();
  library.output = chosen;
  library.decoder = backends.decoder;
}

bool name_taken(const std::vector<ListedDevice>& devices, const std::string& name) {
  return std::any_of(devices.begin(), devices.end(),
                     [&name](const ListedDevice& device) { return device.name == name; });
}

// Reads the output's device list into `devices`, in the output's order: each
// device's identity, and a name to show that no other entry has. A name that
// came before is followed by a number, "Speakers (2)", one that no device of
// the list is called. False when the output's audio system cannot start.
bool list_devices(std::vector<ListedDevice>& devices) {
  devices.clear();
  const int count = library.output->device_count();
  if (count < 0) return false;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const char* name = library.output->device_name(i);
    names.emplace_back(name != nullptr ? name : "");
  }
  for (int i = 0; i < count; ++i) {
    const std::string& name = names[static_cast<size_t>(i)];
    const char* id = library.output->device_id != nullptr ? library.output->device_id(i) : nullptr;
    ListedDevice device{name, {id != nullptr ? id : name, 0}};
    for (const ListedDevice& before : devices) {
      if (before.identity.id == device.identity.id) ++device.identity.rank;
    }
    for (int number = 2; name_taken(devices, device.name); ++number) {
      device.name = name + " (" + std::to_string(number) + ")";
      if (std::find(names.begin(), names.end(), device.name) != names.end()) device.name = name;
    }
    devices.push_back(std::move(device));
  }
  return true;
}

constexpr uint32_t pull_frames = 512;  // 11.6 ms at 44100 Hz

constexpr int missing_device = -2;
constexpr int no_audio_system = -3;

// The index of the chosen device in the output's list, sound_default_device
// for the default one, missing_device, or no_audio_system when the output
// cannot list its devices. The device is looked up by its identity in a new
// listing every time: the list may have changed since it was shown (a sound
// server that restarted lists its sinks anew, a device was unplugged, and an
// index of the old list means nothing).
int find_chosen_device() {
  if (library.default_device) return sound_default_device;
  if (!list_devices(library.lookup)) return no_audio_system;
  const auto found = std::find_if(
      library.lookup.begin(), library.lookup.end(),
      [](const ListedDevice& device) { return device.identity == library.device; });
  if (found == library.lookup.end()) return missing_device;
  return static_cast<int>(found - library.lookup.begin());
}

uint32_t largest_power_of_two_at_most(uint32_t value) {
  uint32_t power = 1;
  while (power * 2 <= value) power *= 2;
  return power;
}

}  // namespace

SoundError sound_last_error() { return library.last_error; }

bool sound_set_buffer_size(int milliseconds) {
  if (milliseconds < 25 || milliseconds > 2000) return fail(SoundError::invalid_param);
  library.buffer_ms = milliseconds;
  return succeed();
}

int sound_device_count() {
  choose_output();
  if (library.output == nullptr || !list_devices(library.shown)) {
    library.shown.clear();
    fail(SoundError::no_audio_driver);
    return 0;
  }
  succeed();
  return static_cast<int>(library.shown.size());
}

const char* sound_device_name(int i) {
  if (i < 0 || i >= static_cast<int>(library.shown.size())) {
    fail(SoundError::invalid_param);
    return nullptr;
  }
  succeed();
  return library.shown[static_cast<size_t>(i)].name.c_str();
}

bool sound_set_device(int device) {
  if (device != sound_default_device) {
    if (library.shown.empty()) sound_device_count();
    if (device < 0 || device >= static_cast<int>(library.shown.size())) {
      return fail(SoundError::invalid_param);
    }
  }
  library.default_device = device == sound_default_device;
  library.device =
      library.default_device ? DeviceIdentity{} : library.shown[static_cast<size_t>(device)].identity;
  library.device_output = library.output;
  return succeed();
}

bool sound_init(int rate, int channels) {
  if (library.open) return fail(SoundError::already_initialised);
  if (rate < 8000 || rate > 192000 || channels < 1 || channels > sound_max_channels) {
    return fail(SoundError::invalid_param);
  }
  // Asked afresh: a sound server may have gone, come back or restarted since
  // the devices were listed.
  choose_output();
  // The chosen device lives in the output it was listed by: with that output
  // gone (a sound server gone for good), another output's device would be one
  // the caller did not choose.
  if (!library.default_device && library.device_output != library.output) {
    return fail(SoundError::output_gone);
  }
  if (library.output == nullptr || library.decoder == nullptr)
    return fail(SoundError::no_audio_driver);
  const int device = find_chosen_device();
  if (device == no_audio_system) return fail(SoundError::no_audio_driver);
  if (device == missing_device) return fail(SoundError::device_open_failed);

  const uint32_t ring_frames = static_cast<uint32_t>(
      std::max<int64_t>(1, static_cast<int64_t>(rate) * library.buffer_ms / 1000));
  // Small pulls: an output that cannot tell its latency exactly errs by a
  // pull at most. A quarter of the ring or less, so that a decoder that tops
  // up between pulls keeps several of them in hand.
  const uint32_t period_frames =
      std::clamp<uint32_t>(largest_power_of_two_at_most(ring_frames / 4), 64, pull_frames);

  for (auto& slot : library.mixer.channels) slot.store(nullptr);
  library.mixer.channel_count = channels;
  library.mixer.frames_mixed.store(0);

  uint32_t obtained_period = period_frames;
  const SoundError opened = library.output->open(device, static_cast<uint32_t>(rate), period_frames,
                                                 mix_channels, &library.mixer, &obtained_period);
  if (opened != SoundError::none) {
    library.mixer.channel_count = 0;
    return fail(opened);
  }
  library.open = true;
  library.rate = static_cast<uint32_t>(rate);
  library.ring_frames = std::max(ring_frames, 2 * obtained_period);
  library.refill_interval_ms = static_cast<uint32_t>(std::clamp(library.buffer_ms / 8, 1, 10));
  return succeed();
}

void sound_close() {
  // From here on no mix runs.
  if (library.open) library.output->close();
  library.open = false;
  for (SoundStream* stream : library.streams) destroy_stream(stream);
  library.streams.clear();
  for (auto& slot : library.mixer.channels) slot.store(nullptr);
  library.mixer.channel_count = 0;
  library.shown.clear();
  library.lookup.clear();
  if (library.output != nullptr) library.output->release();
  library.output = nullptr;
  library.rate = 0;
  succeed();
}

SoundStream* sound_stream_open_memory(const unsigned char* data, uint32_t size) {
  if (!library.open) {
    fail(SoundError::not_initialised);
    return nullptr;
  }
  if (data == nullptr || size == 0) {
    fail(SoundError::invalid_param);
    return nullptr;
  }
  SoundError error = SoundError::none;
  SoundStream* stream = create_stream(*library.decoder, data, size, library.rate,
                                      library.ring_frames, library.refill_interval_ms, &error);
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
  if (stream == nullptr || !library.open) return 0;
  // What the listener has heard of the mix, less the mix before the stream's
  // first frame, and never more than the stream has given to the mix (a
  // decoder that fell behind left silence that was no part of the stream).
  const uint64_t heard = library.output->frames_heard();
  const int64_t start = stream->start_frame.load(std::memory_order_acquire);
  if (start < 0 || heard <= static_cast<uint64_t>(start)) return 0;
  const uint64_t frames =
      std::min<uint64_t>(heard - static_cast<uint64_t>(start), stream->ring.frames_read());
  // Whole milliseconds, except that the first frame heard already counts as
  // one: a caller that waits for a non-zero position learns the moment the
  // stream is first heard, not a millisecond later.
  return std::max<uint32_t>(frames > 0 ? 1 : 0,
                            static_cast<uint32_t>(frames * 1000 / stream->rate));
}

bool sound_stream_ended(const SoundStream* stream) {
  if (stream == nullptr || !library.open) return false;
  if (stream->state.load(std::memory_order_acquire) != StreamState::ended) return false;
  // Mixed to its end; heard to its end once the device has played what it held.
  const int64_t start = stream->start_frame.load(std::memory_order_acquire);
  const uint64_t heard = library.output->frames_heard();
  return start >= 0 && heard >= static_cast<uint64_t>(start) + stream->ring.frames_read();
}

const char* sound_device_lost() {
  if (!library.open) return nullptr;
  return library.output->lost();
}

bool sound_stream_close(SoundStream* stream) {
  auto found = std::find(library.streams.begin(), library.streams.end(), stream);
  if (stream == nullptr || found == library.streams.end()) return fail(SoundError::invalid_param);
  detach_stream(library.mixer, stream);
  library.streams.erase(found);
  destroy_stream(stream);
  return succeed();
}
