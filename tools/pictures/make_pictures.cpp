// PLACEHOLDER until the picture generator lands: writes black pictures of the right sizes.
#include <cstdio>
#include <string>
#include <vector>
static void put(const std::string& dir, const char* name, size_t n) {
  std::vector<unsigned char> b(n, 0);
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) { std::perror(name); std::exit(1); }
  std::fwrite(b.data(), 1, n, f);
  std::fclose(f);
}
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string d = argv[1];
  put(d, "131.rgb", 49152); put(d, "139.rgb", 49152); put(d, "141.rgb", 49152);
  put(d, "151.rgb", 196608); put(d, "154.rgb", 786432); put(d, "158.rgb", 786432);
  return 0;
}
