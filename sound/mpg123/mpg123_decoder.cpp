#include "sound/mpg123/mpg123_decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Where the decoder's reader stands in the caller's bytes.
struct MemoryReader {
  const unsigned char* data;
  size_t size;
  size_t offset;
};

struct Mpg123Decoder {
  mpg123_handle* handle = nullptr;
  MemoryReader reader{};  // libmpg123 keeps its address: the instance never moves
  SoundFormat format{};
};

mpg123_ssize_t read_memory(void* handle, void* buffer, size_t bytes) {
  auto* reader = static_cast<MemoryReader*>(handle);
  const size_t left = reader->size - reader->offset;
  const size_t count = bytes < left ? bytes : left;
  std::memcpy(buffer, reader->data + reader->offset, count);
  reader->offset += count;
  return static_cast<mpg123_ssize_t>(count);
}

off_t seek_memory(void* handle, off_t offset, int whence) {
  auto* reader = static_cast<MemoryReader*>(handle);
  off_t base = 0;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<off_t>(reader->offset);
      break;
    case SEEK_END:
      base = static_cast<off_t>(reader->size);
      break;
    default:
      return -1;
  }
  const off_t target = base + offset;
  if (target < 0 || target > static_cast<off_t>(reader->size)) return -1;
  reader->offset = static_cast<size_t>(target);
  return target;
}

// Older libmpg123 needs one global set-up before the first handle.
void init_library_once() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

void close_decoder(void* instance) {
  auto* decoder = static_cast<Mpg123Decoder*>(instance);
  if (decoder == nullptr) return;
  if (decoder->handle != nullptr) {
    mpg123_close(decoder->handle);
    mpg123_delete(decoder->handle);
  }
  delete decoder;
}

void* open_decoder(const unsigned char* data, size_t size, long rate, SoundError* error) {
  init_library_once();
  int result = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &result);
  if (handle == nullptr) {
    *error = SoundError::decoder_failed;
    return nullptr;
  }
  auto* decoder = new Mpg123Decoder;
  decoder->handle = handle;
  decoder->reader = MemoryReader{data, size, 0};
  // Quiet: damaged or foreign bytes are reported through the result, not on stderr.
  // No resync limit: libmpg123 would otherwise give up after 1 KiB of damage
  // and the rest of the music would be lost; it searches on to the next frame.
  // The only output format allowed is the mixer's, so libmpg123 itself converts
  // rate and channel count.
  const bool configured =
      mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0) == MPG123_OK &&
      mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0.0) == MPG123_OK &&
      mpg123_format_none(handle) == MPG123_OK &&
      mpg123_format(handle, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK &&
      mpg123_replace_reader_handle(handle, read_memory, seek_memory, nullptr) == MPG123_OK &&
      mpg123_open_handle(handle, &decoder->reader) == MPG123_OK;
  if (!configured) {
    *error = SoundError::decoder_failed;
    close_decoder(decoder);
    return nullptr;
  }
  long found_rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle, &found_rate, &channels, &encoding) != MPG123_OK ||
      found_rate != rate || channels != MPG123_STEREO || encoding != MPG123_ENC_SIGNED_16) {
    *error = SoundError::unsupported_format;
    close_decoder(decoder);
    return nullptr;
  }
  mpg123_frameinfo info{};
  if (mpg123_info(handle, &info) == MPG123_OK) {
    decoder->format = SoundFormat{info.rate, info.mode == MPG123_M_MONO ? 1 : 2};
  }
  return decoder;
}

SoundFormat decoder_format(void* instance) { return static_cast<Mpg123Decoder*>(instance)->format; }

DecodeStatus read_frames(void* instance, int16_t* out, uint32_t frames, uint32_t* decoded) {
  auto* decoder = static_cast<Mpg123Decoder*>(instance);
  *decoded = 0;
  if (frames == 0) return DecodeStatus::more;
  // A few rounds at most: a round may only report the format or a skipped frame.
  for (int round = 0; round < 8 && *decoded < frames; ++round) {
    size_t bytes = 0;
    const int result = mpg123_read(decoder->handle, out + static_cast<size_t>(*decoded) * 2,
                                   static_cast<size_t>(frames - *decoded) * 4, &bytes);
    *decoded += static_cast<uint32_t>(bytes / 4);
    if (result == MPG123_OK) {
      if (bytes == 0) continue;
      return DecodeStatus::more;
    }
    if (result == MPG123_NEW_FORMAT) continue;
    return DecodeStatus::finished;  // MPG123_DONE, or an error that ends the data
  }
  return *decoded > 0 ? DecodeStatus::more : DecodeStatus::finished;
}

}  // namespace

const SoundDecoder mpg123_memory_decoder = {"mpg123", open_decoder, decoder_format, read_frames,
                                            close_decoder};
