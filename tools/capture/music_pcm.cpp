#include "tools/capture/music_pcm.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>

namespace {

// The bytes stay where they are; the decoder reads them through this cursor.
struct MemorySource {
  const unsigned char* data;
  size_t size;
  size_t position;
};

ssize_t memory_read(void* handle, void* buffer, size_t count) {
  auto* source = static_cast<MemorySource*>(handle);
  const size_t n = std::min(count, source->size - source->position);
  std::memcpy(buffer, source->data + source->position, n);
  source->position += n;
  return static_cast<ssize_t>(n);
}

off_t memory_seek(void* handle, off_t offset, int whence) {
  auto* source = static_cast<MemorySource*>(handle);
  off_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off_t>(source->position);
  if (whence == SEEK_END) base = static_cast<off_t>(source->size);
  const off_t target = base + offset;
  if (target < 0 || target > static_cast<off_t>(source->size)) return -1;
  source->position = static_cast<size_t>(target);
  return target;
}

struct HandleCloser {
  mpg123_handle* handle;
  ~HandleCloser() {
    if (handle != nullptr) {
      mpg123_close(handle);
      mpg123_delete(handle);
    }
  }
};

}  // namespace

bool decode_music(const unsigned char* data, uint32_t size, MusicPcm& pcm, std::string& error) {
  pcm = MusicPcm{};
  if (data == nullptr || size == 0) {
    error = "the music is empty";
    return false;
  }
  int status = MPG123_OK;
  HandleCloser decoder{mpg123_new(nullptr, &status)};
  if (decoder.handle == nullptr) {
    error = std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(status);
    return false;
  }
  mpg123_param(decoder.handle, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0.0);
  // Only 16-bit stereo, at whatever rate the stream has.
  mpg123_format_none(decoder.handle);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i) {
    mpg123_format(decoder.handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  MemorySource source{data, size, 0};
  if (mpg123_replace_reader_handle(decoder.handle, memory_read, memory_seek, nullptr) != MPG123_OK ||
      mpg123_open_handle(decoder.handle, &source) != MPG123_OK) {
    error = std::string("cannot open the music: ") + mpg123_strerror(decoder.handle);
    return false;
  }
  // Reading the length first lets the whole track land in one allocation.
  if (const off_t length = mpg123_length(decoder.handle); length > 0) {
    pcm.samples.reserve(static_cast<size_t>(length) * 2);
  }
  unsigned char chunk[65536];
  for (;;) {
    size_t done = 0;
    status = mpg123_read(decoder.handle, chunk, sizeof chunk, &done);
    if (status == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(decoder.handle, &rate, &channels, &encoding);
      if (pcm.sample_rate != 0 && pcm.sample_rate != static_cast<uint32_t>(rate)) {
        error = "the music changes its sample rate midway";
        return false;
      }
      pcm.sample_rate = static_cast<uint32_t>(rate);
    }
    const size_t old = pcm.samples.size();
    pcm.samples.resize(old + done / sizeof(int16_t));
    std::memcpy(pcm.samples.data() + old, chunk, done - done % sizeof(int16_t));
    if (status == MPG123_DONE) break;
    if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
      error = std::string("the music does not decode: ") + mpg123_strerror(decoder.handle);
      return false;
    }
  }
  if (pcm.sample_rate == 0 || pcm.samples.empty()) {
    error = "the music holds no audio";
    return false;
  }
  return true;
}

void music_slice(const MusicPcm& pcm, uint64_t first, uint64_t count, std::vector<int16_t>& out) {
  out.assign(count * 2, 0);
  const uint64_t available = pcm.frames() > first ? pcm.frames() - first : 0;
  const uint64_t copied = std::min(count, available);
  if (copied > 0) {
    std::memcpy(out.data(), pcm.samples.data() + first * 2, copied * 2 * sizeof(int16_t));
  }
}
