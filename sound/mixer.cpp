#include "sound/mixer.h"

#include <cstring>
#include <thread>

#include "sound/stream.h"

namespace {

void add_saturating(int16_t* out, const int16_t* in, uint32_t samples) {
  for (uint32_t i = 0; i < samples; ++i) {
    const int32_t sum = static_cast<int32_t>(out[i]) + in[i];
    out[i] = static_cast<int16_t>(sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum));
  }
}

// Mixes what the stream has ready into `out`, which starts at mix frame
// `first_frame`, and notes where in the mix the stream began.
void mix_stream(std::atomic<SoundStream*>& slot, SoundStream* stream, int16_t* out, uint32_t frames,
                uint64_t first_frame) {
  FrameRing& ring = stream->ring;
  if (stream->start_frame.load(std::memory_order_relaxed) < 0) {
    stream->start_frame.store(static_cast<int64_t>(first_frame), std::memory_order_release);
  }
  if (stream->decode_done.load(std::memory_order_acquire) && ring.empty()) {
    // The device has consumed the whole stream: it has ended and frees its channel.
    stream->state.store(StreamState::ended, std::memory_order_release);
    SoundStream* expected = stream;
    slot.compare_exchange_strong(expected, nullptr);
    return;
  }
  uint32_t mixed = 0;
  while (mixed < frames) {
    uint32_t ready = 0;
    const int16_t* region = ring.read_region(&ready);
    if (ready == 0) break;  // underrun: the rest of this buffer stays silent
    if (ready > frames - mixed) ready = frames - mixed;
    add_saturating(out + static_cast<size_t>(mixed) * 2, region, ready * 2);
    ring.commit_read(ready);
    mixed += ready;
  }
}

}  // namespace

void mix_channels(void* mixer_pointer, int16_t* out, uint32_t frames) {
  auto& mixer = *static_cast<Mixer*>(mixer_pointer);
  // Counted before any slot is read: detach_stream waits for the matching exit.
  mixer.callback_edges.fetch_add(1);
  std::memset(out, 0, static_cast<size_t>(frames) * 4);
  const uint64_t first_frame = mixer.frames_mixed.load(std::memory_order_relaxed);
  for (int c = 0; c < mixer.channel_count; ++c) {
    SoundStream* stream = mixer.channels[c].load();
    if (stream != nullptr) mix_stream(mixer.channels[c], stream, out, frames, first_frame);
  }
  mixer.frames_mixed.store(first_frame + frames, std::memory_order_relaxed);
  mixer.callback_edges.fetch_add(1);
}

int attach_stream(Mixer& mixer, int channel, SoundStream* stream) {
  int first = channel;
  int last = channel;
  if (channel == sound_any_channel) {
    first = 0;
    last = mixer.channel_count - 1;
  } else if (channel < 0 || channel >= mixer.channel_count) {
    return -1;
  }
  // Only this thread fills slots, so a slot seen empty stays empty until filled here.
  for (int c = first; c <= last; ++c) {
    if (mixer.channels[c].load() != nullptr) continue;
    stream->channel = c;
    stream->state.store(StreamState::playing);
    mixer.channels[c].store(stream);
    return c;
  }
  return -1;
}

void detach_stream(Mixer& mixer, SoundStream* stream) {
  if (stream->channel < 0) return;
  SoundStream* expected = stream;
  mixer.channels[stream->channel].compare_exchange_strong(expected, nullptr);
  stream->channel = -1;
  // All of it sequentially consistent: a callback that entered after the slot
  // was emptied cannot see the stream, and an even count means every callback
  // that entered before has left. An odd count is a callback under way: its exit
  // changes the count, after a few microseconds of mixing.
  const uint32_t edges = mixer.callback_edges.load();
  if (edges % 2 == 0) return;
  while (mixer.callback_edges.load() == edges) std::this_thread::yield();
}
