#include "tools/capture/wav_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void put16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, uint32_t v) {
  put16(p, v & 0xffffu);
  put16(p + 2, v >> 16);
}

}  // namespace

bool write_wav(const std::string& path, const int16_t* samples, uint64_t frames, int channels,
               uint32_t sample_rate, std::string& error) {
  const uint64_t data_bytes = frames * static_cast<uint64_t>(channels) * 2;
  // A RIFF size field is 32 bits: about 6.7 hours of 44.1 kHz stereo.
  if (data_bytes > 0xffffffffull - 36) {
    error = "the sound track is too long for a WAV file";
    return false;
  }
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
  put16(header + 34, 16);                                                  // bits per sample
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, static_cast<uint32_t>(data_bytes));

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // Samples are stored little-endian, as this machine holds them.
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
            std::fwrite(samples, 1, data_bytes, file) == data_bytes;
  const int write_errno = errno;
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) error = "cannot write " + path + ": " + std::strerror(write_errno ? write_errno : EIO);
  return ok;
}
