// PLACEHOLDER until the music tool lands: 5605 silent MPEG-1 Layer III frames.
#include <cstdio>
#include <string>
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* f = std::fopen((std::string(argv[1]) + "/138.mp3").c_str(), "wb");
  if (!f) return 1;
  unsigned char frame[418] = {0xFF, 0xFB, 0x92, 0x40};
  for (int i = 0; i < 5605; ++i) std::fwrite(frame, 1, sizeof frame, f);
  std::fclose(f);
  return 0;
}
