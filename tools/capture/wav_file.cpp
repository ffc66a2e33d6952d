/*
 * Writes a 44-byte RIFF/WAVE header for 16-bit integer PCM, then the samples. The samples come
 * from a fill callback in pieces of at most 8192 frames, go into one stack buffer, and are written
 * with stdio. The in-memory overload wraps its sample pointer in such a callback. A bad channel
 * count or length fails before the file is opened. After that, a fill that gives up, a short write
 * or a failed close fails the call, and each failure leaves its own text in `error`.
 */
#include "tools/capture/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Little-endian, as RIFF stores every number; only the low 16 bits of v are kept.
void put16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// Low half first, so 44 is stored as the bytes 2c 00 00 00.
void put32(unsigned char* p, uint32_t v) {
  put16(p, v & 0xffffu);
  put16(p + 2, v >> 16);
}

// Frames per fill call; with at most 8 channels a piece is 8192 * 8 * 2 = 131072 bytes on the
// stack.
constexpr uint64_t piece_frames = 8192;

}  // namespace

bool write_wav(const std::string& path, uint64_t frames, int channels, uint32_t sample_rate,
               const WavFill& fill, std::string& error) {
  // The upper bound is what lets a piece fit the 8-channel buffer below.
  if (channels < 1 || channels > 8) {
    error = "a WAV file of " + std::to_string(channels) + " channels is not written here";
    return false;
  }
  // Checked before anything is written, so the 32-bit size fields below cannot wrap: for 2
  // channels the limit is (0xffffffff - 36) / 4 = 1073741814 frames.
  if (frames > max_wav_frames(channels)) {
    error = "the sound track is too long for a WAV file";
    return false;
  }
  // For example, 44100 stereo frames are 176400 bytes of samples, and the RIFF size at offset 4 is
  // 36 + 176400, the file less its first 8 bytes.
  const uint64_t data_bytes = frames * static_cast<uint64_t>(channels) * 2;
  unsigned char header[44];
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, static_cast<uint32_t>(36 + data_bytes));
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);  // size of the format chunk
  put16(header + 20, 1);   // integer PCM
  put16(header + 22, static_cast<uint32_t>(channels));
  put32(header + 24, sample_rate);
  put32(header + 28, sample_rate * static_cast<uint32_t>(channels) * 2);  // bytes per second
  put16(header + 32, static_cast<uint32_t>(channels) * 2);                // bytes per frame
  put16(header + 34, 16);                                                 // bits per sample
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, static_cast<uint32_t>(data_bytes));

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // Cleared so that a write that fails without setting errno is reported as EIO below, not as a
  // stale error.
  errno = 0;
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  int16_t piece[piece_frames * 8];
  bool filled = true;
  for (uint64_t left = frames; ok && left > 0;) {
    const uint64_t n = std::min(left, piece_frames);
    // The last piece may be short: 20000 frames are asked for as 8192, 8192 and 3616.
    filled = fill(piece, n);
    const size_t bytes = n * static_cast<size_t>(channels) * 2;
    // Samples are stored little-endian, as this machine holds them.
    ok = filled && std::fwrite(piece, 1, bytes, file) == bytes;
    left -= n;
  }
  // Kept before fclose, which may set errno itself.
  const int write_errno = errno;
  // The file is closed on every path once opened, and a failed close, as when buffered bytes
  // cannot be flushed, also fails the call.
  ok = (std::fclose(file) == 0) && ok;
  // When fill gave up, no write was tried for that piece, so this text is chosen over a write
  // error.
  if (!filled) {
    error = "the sound track for " + path + " could not be made";
  } else if (!ok) {
    error = "cannot write " + path + ": " + std::strerror(write_errno ? write_errno : EIO);
  }
  return ok;
}

bool write_wav(const std::string& path, const int16_t* samples, uint64_t frames, int channels,
               uint32_t sample_rate, std::string& error) {
  const size_t width = static_cast<size_t>(channels);
  return write_wav(
      path, frames, channels, sample_rate,
      [&](int16_t* out, uint64_t count) {
        // Each call copies `count` frames and moves the pointer on, so the pieces come out in
        // order; the array must hold frames * channels samples.
        std::memcpy(out, samples, count * width * sizeof(int16_t));
        samples += count * width;
        return true;
      },
      error);
}
