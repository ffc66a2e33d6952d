// Runs under wine: decodes an MP3 file with the system codec through the
// Windows decoder backend, asking for a few frames at a time as a stream's
// refills do, and writes interleaved 16-bit stereo PCM to a raw file. The
// native test compares that with libmpg123's decoding.
//
//   acm_decode_dump.exe IN.mp3 OUT.raw RATE
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sound/win32/acm_decoder.h"
#include "tests/sound/win32/music_file.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: acm_decode_dump IN.mp3 OUT.raw RATE\n");
    return 2;
  }
  const std::vector<unsigned char> mp3 = read_music_file(argv[1]);
  if (mp3.empty()) return 2;

  SoundError error = SoundError::none;
  void* decoder = acm_decoder.open(mp3.data(), mp3.size(), std::atol(argv[3]), &error);
  if (decoder == nullptr) {
    std::printf("open failed %d\n", static_cast<int>(error));
    return 1;
  }
  const SoundFormat format = acm_decoder.format(decoder);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 2;
  // Odd-sized requests, as a ring's wrap-around makes them: 1 to 1109 frames.
  int16_t pcm[2 * 1109];
  uint64_t total = 0;
  int calls = 0;
  for (uint32_t ask = 1;; ask = ask % 997 + 113) {
    uint32_t decoded = 0;
    const DecodeStatus status = acm_decoder.read(decoder, pcm, ask, &decoded);
    std::fwrite(pcm, 4, decoded, out);
    total += decoded;
    ++calls;
    if (status == DecodeStatus::finished) break;
  }
  std::fclose(out);
  acm_decoder.close(decoder);
  std::printf("format %ld %d frames %llu calls %d\n", format.rate, format.channels,
              static_cast<unsigned long long>(total), calls);
  return 0;
}
