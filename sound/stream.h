#pragma once
// A stream of the sound library: its decoder over the caller's bytes, the ring
// of decoded audio its decoder thread keeps full, and what the mixer publishes
// about its playback.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "sound/decoder.h"
#include "sound/frame_ring.h"
#include "sound/sound.h"

enum class StreamState : int { ready, playing, ended };

struct SoundStream {
  SoundStream(const SoundDecoder& decoder_backend, uint32_t ring_frames, uint32_t mix_rate)
      : backend(decoder_backend), ring(ring_frames), rate(mix_rate) {}

  const SoundDecoder& backend;
  void* decoder = nullptr;  // used by the decoder thread only, once it runs
  FrameRing ring;           // decoder thread -> device callback
  const uint32_t rate;      // the mixing rate the decoder produces

  std::atomic<bool> decode_done{false};  // the ring holds the last of the stream
  std::atomic<int64_t> start_frame{-1};  // mix frame of its first frame, -1 before
  std::atomic<StreamState> state{StreamState::ready};
  int channel = -1;  // main thread's record of where it plays

  std::thread decoder_thread;
  std::mutex wake_lock;  // decoder thread and main thread only
  std::condition_variable wake;
  bool stop_requested = false;  // guarded by wake_lock
};

// Opens the decoder, fills the ring and starts the decoder thread, which then
// tops the ring up every `refill_interval_ms`. Null on failure, with *error set.
SoundStream* create_stream(const SoundDecoder& decoder, const unsigned char* data, uint32_t size,
                           uint32_t rate, uint32_t ring_frames, uint32_t refill_interval_ms,
                           SoundError* error);

// Ends the decoder thread and frees the stream. The device must no longer see it.
void destroy_stream(SoundStream* stream);
