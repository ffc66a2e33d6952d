#pragma once
// The wine probes take their music from a file where the program has it
// embedded: the whole file, in memory, as the decoder gets it.
#include <cstdio>
#include <vector>

// The bytes of the file at `path`; empty when it cannot be read.
inline std::vector<unsigned char> read_music_file(const char* path) {
  std::vector<unsigned char> bytes;
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return bytes;
  unsigned char block[65536];
  for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;)
    bytes.insert(bytes.end(), block, block + got);
  std::fclose(in);
  return bytes;
}
