// Writes the sound library's decoding of an MP3 file (16-bit stereo at
// 44100 Hz, what the library plays) as raw samples, through a temporary name.
//   decode_music MP3 RAW_OUT
#include <cstdio>
#include <string>
#include <vector>

#include "sound/mpg123/mpg123_decoder.h"

// Reads the whole MP3 into memory, has the sound library's memory decoder turn it into 16-bit
// stereo at 44100 Hz, and writes the samples to RAW_OUT with ".part" added, renaming the file only
// when every write and the close succeed. It exits with 2 on bad use and 1 on any failure.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: decode_music MP3 RAW_OUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
    bytes.insert(bytes.end(), block, block + n);
  std::fclose(in);
  SoundError error = SoundError::none;
  void* decoder = mpg123_memory_decoder.open(bytes.data(), bytes.size(), 44100, &error);
  if (decoder == nullptr) {
    std::fprintf(stderr, "decode_music: %s is no MPEG audio\n", argv[1]);
    return 1;
  }
  const std::string part = std::string(argv[2]) + ".part";
  std::FILE* out = std::fopen(part.c_str(), "wb");
  bool ok = out != nullptr;
  // Room for 8192 frames of two samples each; every frame takes 4 bytes in the file.
  std::vector<int16_t> samples(8192 * 2);
  for (DecodeStatus status = DecodeStatus::more; ok && status == DecodeStatus::more;) {
    uint32_t decoded = 0;
    status = mpg123_memory_decoder.read(decoder, samples.data(), 8192, &decoded);
    // The frames of the last read are written too, even when the status says decoding has
    // finished.
    ok = std::fwrite(samples.data(), 4, decoded, out) == decoded;
  }
  mpg123_memory_decoder.close(decoder);
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  // On any failure the partial file is removed, so RAW_OUT never holds an incomplete decoding.
  if (!ok || std::rename(part.c_str(), argv[2]) != 0) {
    std::remove(part.c_str());
    std::perror("decode_music: writing");
    return 1;
  }
  return 0;
}
