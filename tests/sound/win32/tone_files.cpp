// Writes the small MP3 files the Windows decoder is tried on under wine, made
// here with LAME (each with its LAME tag, as the encoder writes it):
//   stereo.mp3   44.1 kHz stereo tone, 2 s
//   mono.mp3     44.1 kHz mono tone, 0.7 s
//   damaged.mp3  stereo.mp3 with 16 KiB of bytes that are no audio in its middle
//   low_rate.mp3 22.05 kHz stereo tone, 0.5 s
//
//   tone_files DIR
#include <cstdio>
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
  const std::vector<unsigned char> stereo = encode_tone_mp3({44100, 2, 2.0, 440.0});
  const bool ok = !stereo.empty() && write_file(dir + "/stereo.mp3", stereo) &&
                  write_file(dir + "/mono.mp3", encode_tone_mp3({44100, 1, 0.7, 330.0})) &&
                  write_file(dir + "/damaged.mp3", with_junk_in_the_middle(stereo, 16384)) &&
                  write_file(dir + "/low_rate.mp3", encode_tone_mp3({22050, 2, 0.5, 220.0}));
  return ok ? 0 : 1;
}
