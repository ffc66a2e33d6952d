#include "tools/capture/music_pcm.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>

namespace {

ssize_t memory_read(void* handle, void* buffer, size_t count) {
  auto* source = static_cast<MusicStream::Source*>(handle);
  const size_t n = std::min(count, source->size - source->position);
  std::memcpy(buffer, source->data + source->position, n);
  source->position += n;
  return static_cast<ssize_t>(n);
}

off_t memory_seek(void* handle, off_t offset, int whence) {
  auto* source = static_cast<MusicStream::Source*>(handle);
  off_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off_t>(source->position);
  if (whence == SEEK_END) base = static_cast<off_t>(source->size);
  const off_t target = base + offset;
  if (target < 0 || target > static_cast<off_t>(source->size)) return -1;
  source->position = static_cast<size_t>(target);
  return target;
}

}  // namespace

MusicStream::~MusicStream() {
  if (handle_ != nullptr) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
  }
}

bool MusicStream::open(const unsigned char* data, uint32_t size, std::string& error) {
  if (data == nullptr || size == 0) {
    error = "the music is empty";
    return false;
  }
  int status = MPG123_OK;
  handle_ = mpg123_new(nullptr, &status);
  if (handle_ == nullptr) {
    error = std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(status);
    return false;
  }
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0.0);
  // Only 16-bit stereo, at whatever rate the stream has.
  mpg123_format_none(handle_);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i) {
    mpg123_format(handle_, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  source_ = Source{data, size, 0};
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_replace_reader_handle(handle_, memory_read, memory_seek, nullptr) != MPG123_OK ||
      mpg123_open_handle(handle_, &source_) != MPG123_OK ||
      mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
    error = std::string("the music does not decode: ") + mpg123_strerror(handle_);
    return false;
  }
  sample_rate_ = static_cast<uint32_t>(rate);
  return true;
}

bool MusicStream::read(int16_t* out, uint64_t count, std::string& error) {
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  const size_t wanted = count * 2 * sizeof(int16_t);
  size_t have = 0;
  while (have < wanted && !ended_) {
    size_t done = 0;
    const int status = mpg123_read(handle_, bytes + have, wanted - have, &done);
    have += done;
    if (status == MPG123_DONE) {
      ended_ = true;
    } else if (status == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(handle_, &rate, &channels, &encoding);
      if (static_cast<uint32_t>(rate) != sample_rate_) {
        error = "the music changes its sample rate midway";
        return false;
      }
    } else if (status != MPG123_OK) {
      error = std::string("the music does not decode: ") + mpg123_strerror(handle_);
      return false;
    }
  }
  music_frames_ += have / (2 * sizeof(int16_t));
  std::memset(bytes + have, 0, wanted - have);
  return true;
}

bool decode_music(const unsigned char* data, uint32_t size, MusicPcm& pcm, std::string& error) {
  pcm = MusicPcm{};
  MusicStream stream;
  if (!stream.open(data, size, error)) return false;
  constexpr uint64_t piece = 16384;
  while (!stream.ended()) {
    const size_t old = pcm.samples.size();
    pcm.samples.resize(old + piece * 2);
    if (!stream.read(pcm.samples.data() + old, piece, error)) return false;
  }
  pcm.samples.resize(stream.music_frames() * 2);
  if (pcm.samples.empty()) {
    error = "the music holds no audio";
    return false;
  }
  pcm.sample_rate = stream.sample_rate();
  return true;
}

void music_slice(const MusicPcm& pcm, uint64_t first, uint64_t count, std::vector<int16_t>& out) {
  out.assign(count * 2, 0);
  const uint64_t available = pcm.frames() > first ? pcm.frames() - first : 0;
  const uint64_t copied = std::min(count, available);
  if (copied > 0) {
    std::memcpy(out.data() + 0, pcm.samples.data() + first * 2, copied * 2 * sizeof(int16_t));
  }
}
