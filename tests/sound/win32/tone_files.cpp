// Writes the small MP3 files the Windows decoder is tried on under wine, made
// here with LAME (each with its LAME tag, as the encoder writes it):
//   stereo.mp3   44.1 kHz stereo tone, 1.3 s
//   mono.mp3     44.1 kHz mono tone, 0.7 s
//   damaged.mp3  stereo.mp3 with 700 bytes of noise over its middle
//   low_rate.mp3 22.05 kHz stereo tone, 0.5 s
//
//   tone_files DIR
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/sound/mp3_fixture.h"

namespace {

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  const std::string temporary = path + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tone_files DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<unsigned char> stereo = encode_tone_mp3({44100, 2, 1.3, 440.0});
  std::vector<unsigned char> damaged = stereo;
  std::mt19937 noise(7);
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 700; ++i) damaged[i] = static_cast<unsigned char>(noise());
  const bool ok = !stereo.empty() && write_file(dir + "/stereo.mp3", stereo) &&
                  write_file(dir + "/mono.mp3", encode_tone_mp3({44100, 1, 0.7, 330.0})) &&
                  write_file(dir + "/damaged.mp3", damaged) &&
                  write_file(dir + "/low_rate.mp3", encode_tone_mp3({22050, 2, 0.5, 220.0}));
  return ok ? 0 : 1;
}
