#include "sound/stream.h"

#include <chrono>

namespace {

// Decodes into the ring until it is full or the data has ended. True once the
// whole stream is in the ring (decode_done is then published).
bool refill(SoundStream& stream) {
  if (stream.decode_done.load(std::memory_order_relaxed)) return true;
  for (;;) {
    uint32_t space = 0;
    int16_t* region = stream.ring.write_region(&space);
    if (space == 0) return false;
    uint32_t decoded = 0;
    const DecodeStatus status = stream.backend.read(stream.decoder, region, space, &decoded);
    stream.ring.commit_write(decoded);
    if (status == DecodeStatus::finished) {
      stream.decode_done.store(true, std::memory_order_release);
      return true;
    }
  }
}

void run_decoder(SoundStream* stream, uint32_t refill_interval_ms) {
  const auto interval = std::chrono::milliseconds(refill_interval_ms);
  std::unique_lock<std::mutex> lock(stream->wake_lock);
  while (!stream->stop_requested) {
    lock.unlock();
    const bool finished = refill(*stream);
    lock.lock();
    if (finished) break;
    stream->wake.wait_for(lock, interval, [stream] { return stream->stop_requested; });
  }
}

}  // namespace

SoundStream* create_stream(const SoundDecoder& decoder, const unsigned char* data, uint32_t size,
                           uint32_t rate, uint32_t ring_frames, uint32_t refill_interval_ms,
                           SoundError* error) {
  void* opened = decoder.open(data, size, rate, error);
  if (opened == nullptr) return nullptr;
  auto* stream = new SoundStream(decoder, ring_frames, rate);
  stream->decoder = opened;
  // The first buffer's worth now, so that playing starts with sound at once.
  refill(*stream);
  stream->decoder_thread = std::thread(run_decoder, stream, refill_interval_ms);
  return stream;
}

void destroy_stream(SoundStream* stream) {
  {
    std::lock_guard<std::mutex> lock(stream->wake_lock);
    stream->stop_requested = true;
  }
  stream->wake.notify_one();
  stream->decoder_thread.join();
  stream->backend.close(stream->decoder);
  delete stream;
}
