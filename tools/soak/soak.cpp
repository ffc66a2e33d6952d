// Renders the whole show offscreen at a fixed frame clock, then a long stretch
// of the closing scene, and prints resident memory once per minute of show
// time, so a leak or a growing cache shows as a rising column.
//
//   morvane-soak [--size WxH] [--fps N] [--minutes M]
//
// Ends with the growth of resident memory after the first minute and after
// minute 3, when every scene has been shown once (the closing scene starts at
// 137 s; the GL sets up each texture's storage on its first use).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/offscreen/offscreen_host.h"

namespace {

long resident_kib() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long pages = 0, resident = 0;
  const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return read == 2 ? resident * 4 : -1;
}

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr,
               "morvane-soak: %s\nusage: morvane-soak [--size WxH] [--fps N] [--minutes M]\n", why);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int width = 320, height = 240, fps = 30;
  double minutes = 6.0;  // the show (~2.3 min) and more than three minutes of credits
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) usage("missing value");
    const char* value = argv[++i];
    if (arg == "--size") {
      if (std::sscanf(value, "%dx%d", &width, &height) != 2 || width < 1 || height < 1)
        usage("bad --size");
    } else if (arg == "--fps") {
      fps = std::atoi(value);
      if (fps < 1 || fps > 240) usage("bad --fps");
    } else if (arg == "--minutes") {
      minutes = std::atof(value);
      if (minutes <= 0) usage("bad --minutes");
    } else {
      usage(("unknown option " + arg).c_str());
    }
  }
  if (!offscreen_open(width, height)) {
    std::fprintf(stderr, "morvane-soak: no offscreen OpenGL context\n");
    return 1;
  }
  const uint64_t frames = static_cast<uint64_t>(minutes * 60.0 * fps);
  long after_first_minute = -1, peak = 0, after_all_scenes = -1, peak_after_all_scenes = 0;
  std::printf("minute  rss_kib\n");
  for (uint64_t n = 0; n <= frames; ++n) {
    offscreen_render_at(static_cast<uint32_t>(n * 1000 / fps));
    if (n % (60ull * fps) == 0) {
      const long rss = resident_kib();
      std::printf("%6llu  %ld\n", static_cast<unsigned long long>(n / (60ull * fps)), rss);
      std::fflush(stdout);
      if (n == 60ull * fps) after_first_minute = rss;
      if (n >= 60ull * fps && rss > peak) peak = rss;
      if (n == 180ull * fps) after_all_scenes = rss;
      if (n >= 180ull * fps && rss > peak_after_all_scenes) peak_after_all_scenes = rss;
    }
  }
  offscreen_close();
  std::printf("frames %llu\n", static_cast<unsigned long long>(frames + 1));
  std::printf("rss_growth_after_first_minute_kib %ld\n",
              after_first_minute < 0 ? 0 : peak - after_first_minute);
  if (after_all_scenes >= 0) {
    std::printf("rss_growth_after_minute_3_kib %ld\n", peak_after_all_scenes - after_all_scenes);
  }
  return 0;
}
