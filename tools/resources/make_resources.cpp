// PLACEHOLDER until the icon and dialog template writer lands.
#include <cstdio>
#include <string>
#include <vector>
static void put(const std::string& dir, const char* name, size_t n) {
  std::vector<unsigned char> b(n, 0);
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) return;
  std::fwrite(b.data(), 1, n, f);
  std::fclose(f);
}
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  put(argv[1], "101.group", 20); put(argv[1], "101.icon", 744); put(argv[1], "102.dlg", 494);
  return 0;
}
