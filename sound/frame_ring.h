#pragma once
// A lock-free ring of 16-bit stereo frames between one producer thread (a
// stream's decoder) and one consumer thread (the device's callback).
//
// Both sides only load and store two counters of frames ever written and ever
// read; neither side blocks, waits or allocates. The storage is allocated once
// by the constructor, before either thread touches the ring.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

class FrameRing {
 public:
  explicit FrameRing(uint32_t capacity_frames)
      : capacity_(capacity_frames),
        samples_(new int16_t[static_cast<size_t>(capacity_frames) * 2]) {}

  uint32_t capacity() const { return capacity_; }

  // --- producer --------------------------------------------------------------
  // The free space that starts at the write position and does not wrap; `frames`
  // receives its length (0 when the ring is full).
  int16_t* write_region(uint32_t* frames) {
    const uint64_t written = written_.load(std::memory_order_relaxed);
    const uint64_t read = read_.load(std::memory_order_acquire);
    const uint32_t free_frames = capacity_ - static_cast<uint32_t>(written - read);
    const uint32_t start = static_cast<uint32_t>(written % capacity_);
    *frames = std::min(free_frames, capacity_ - start);
    return samples_.get() + static_cast<size_t>(start) * 2;
  }
  // Publishes `frames` frames filled in at write_region.
  void commit_write(uint32_t frames) {
    written_.store(written_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
  }

  // --- consumer --------------------------------------------------------------
  // The filled frames that start at the read position and do not wrap.
  const int16_t* read_region(uint32_t* frames) const {
    const uint64_t read = read_.load(std::memory_order_relaxed);
    const uint64_t written = written_.load(std::memory_order_acquire);
    const uint32_t start = static_cast<uint32_t>(read % capacity_);
    *frames = std::min(static_cast<uint32_t>(written - read), capacity_ - start);
    return samples_.get() + static_cast<size_t>(start) * 2;
  }
  // Hands `frames` frames read at read_region back to the producer.
  void commit_read(uint32_t frames) {
    read_.store(read_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
  }
  bool empty() const {
    return read_.load(std::memory_order_relaxed) == written_.load(std::memory_order_acquire);
  }
  // Frames the consumer has taken since the ring was made.
  uint64_t frames_read() const { return read_.load(std::memory_order_relaxed); }

 private:
  const uint32_t capacity_;
  std::unique_ptr<int16_t[]> samples_;  // interleaved left, right
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> read_{0};
};
