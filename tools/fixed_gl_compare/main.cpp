// fixed-gl-compare: draws the show with the fixed-function layer (over ES 2 in
// an EGL surfaceless context) at the capture's frame clock and compares chosen
// frames with Mesa's own frames of the same show times, written beforehand by
//   morvane-capture --png-sequence DIR --fps N --size WxH --to T
// Every frame from the show's start is drawn, as the capture draws it, so the
// scenes that carry state from frame to frame match.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/offscreen/png_file.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "show/frame.h"
#include "show/scene_table.h"
#include "tools/capture/frame_clock.h"
#include "tools/fixed_gl_compare/es2_offscreen.h"
#include "tools/fixed_gl_compare/frame_difference.h"
#include "tools/fixed_gl_compare/png_read.h"

namespace {

const char usage[] =
    "Usage: fixed-gl-compare --reference DIR --times T[,T...] [OPTION]...\n"
    "Draws the show with the fixed-function layer and compares the frames at the\n"
    "given show times (seconds) with DIR/frame_NNNNNN.png, Mesa's frames written by\n"
    "morvane-capture --png-sequence DIR with the same --fps and --size.\n"
    "\n"
    "  --fps N          frame rate of the reference sequence (default 10)\n"
    "  --size WxH       picture size (default 640x480)\n"
    "  --threshold N    a pixel differs when a channel differs by more than N/255 (default 8)\n"
    "  --limit P        the largest share of differing pixels allowed, in percent (default 0.2)\n"
    "  --pictures DIR   also write DIR/compare_SSSSSS.png: the layer's frame, Mesa's\n"
    "                   frame and the differing pixels in red, side by side\n"
    "\n"
    "Prints one line per time; exit status 0 when every frame is within the limit,\n"
    "1 when one is not or a frame cannot be read, 2 for a bad command line.\n";

// The defaults match the usage text; parse requires a reference and at least one time.
struct Options {
  std::string reference;
  std::string pictures;
  // Whole milliseconds, in the order given, with duplicates kept.
  std::vector<uint32_t> times_ms;
  uint32_t fps = 10;
  int width = 640;
  int height = 480;
  int threshold = 8;
  double limit = 0.2;
};

// Splits at commas, reading each part as seconds rounded to ms: "1.5,12" gives 1500 and 12000. An
// empty part, as in "1,,2" or a trailing comma, fails the whole list.
bool parse_times(const char* text, std::vector<uint32_t>& out) {
  std::string s(text);
  size_t start = 0;
  while (start <= s.size()) {
    const size_t comma = s.find(',', start);
    const std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    const double seconds = std::strtod(part.c_str(), &end);
    // !(seconds >= 0.0) also refuses NaN; 4.0e6 s is 4000000000 ms, still within uint32_t.
    if (part.empty() || *end != '\0' || !(seconds >= 0.0) || seconds > 4.0e6) return false;
    out.push_back(static_cast<uint32_t>(std::llround(seconds * 1000.0)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !out.empty();
}

// Every option except --help takes the next argument as its value, and an option with none after
// it, or an unknown one, fails. --times may be repeated and appends. --threshold and --limit are
// not range-checked; text that is not a number gives 0.
bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--help") {
      std::fputs(usage, stdout);
      std::exit(0);
    }
    if (value == nullptr) return false;
    ++i;
    if (a == "--reference") {
      o.reference = value;
    } else if (a == "--pictures") {
      o.pictures = value;
    } else if (a == "--times") {
      if (!parse_times(value, o.times_ms)) return false;
    } else if (a == "--fps") {
      // A negative value wraps to a large unsigned number and is refused like 0.
      o.fps = static_cast<uint32_t>(std::atoi(value));
      if (o.fps < 1 || o.fps > 240) return false;
    } else if (a == "--size") {
      if (std::sscanf(value, "%dx%d", &o.width, &o.height) != 2 || o.width < 1 || o.height < 1 ||
          o.width > 8192 || o.height > 8192) {
        return false;
      }
    } else if (a == "--threshold") {
      o.threshold = std::atoi(value);
    } else if (a == "--limit") {
      o.limit = std::atof(value);
    } else {
      return false;
    }
  }
  return !o.reference.empty() && !o.times_ms.empty();
}

// Written beside its final name and renamed when complete.
bool write_picture(const std::string& path, const uint8_t* rgb, int width, int height) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string temporary = folder + "/.compare-XXXXXX.png";
  // The suffix length 4 keeps ".png" after the random part. The name is reserved in the target's
  // own folder, so the rename below stays within one file system and a failure leaves the final
  // name untouched.
  const int fd = mkstemps(temporary.data(), 4);
  if (fd < 0) return false;
  close(fd);
  if (!write_png(temporary.c_str(), rgb, width, height, 3, false) ||
      std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// The layer's frame, Mesa's, and the differing pixels in red over a dim copy.
void side_by_side(const uint8_t* layer, const uint8_t* mesa, int width, int height, int threshold,
                  std::vector<uint8_t>& out) {
  // Three frames wide: each output row is 3 * width pixels, 9 * width bytes.
  out.assign(static_cast<size_t>(width) * 3 * height * 3, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = (static_cast<size_t>(y) * width + x) * 3;
      uint8_t* row = out.data() + static_cast<size_t>(y) * width * 9;
      int worst = 0;
      for (int c = 0; c < 3; ++c) {
        row[x * 3 + c] = layer[i + c];
        row[(width + x) * 3 + c] = mesa[i + c];
        worst = std::max(worst, std::abs(layer[i + c] - mesa[i + c]));
      }
      // The third panel, starting 2 * width pixels into the row.
      uint8_t* d = row + (2 * width + x) * 3;
      if (worst > threshold) {
        // Only red is set; green and blue stay 0 from assign.
        d[0] = 255;
      } else {
        // Dim grey from Mesa's green channel: 200 becomes 50.
        d[0] = d[1] = d[2] = static_cast<uint8_t>(mesa[i + 1] / 4);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fputs(usage, stderr);
    return 2;
  }
  // The context is opened first, so fgl_start runs with it current; when opening fails fgl_start
  // is not called.
  if (!es2_offscreen_open(o.width, o.height) || !fgl_start()) {
    std::fprintf(stderr, "fixed-gl-compare: no ES 2 context\n");
    return 1;
  }
  build_bevel_cube();
  init_scenes();
  reshape_view(o.width, o.height);

  uint64_t last_frame = 0;
  // The latest frame any asked time needs; every frame up to it is drawn.
  for (uint32_t t : o.times_ms) last_frame = std::max(last_frame, first_frame_at_or_after(t, o.fps));

  const size_t pixels = static_cast<size_t>(o.width) * o.height;
  std::vector<uint8_t> rgba(pixels * 4), layer(pixels * 3), mesa, picture;
  bool all_within = true;
  for (uint64_t n = 0; n <= last_frame; ++n) {
    // Frame n is drawn at the capture's clock time for n, so it matches the reference file
    // numbered n.
    set_elapsed_ms(frame_time_ms(n, o.fps));
    render_frame();
    bool wanted = false;
    // Two times that fall on the same frame give one comparison.
    for (uint32_t t : o.times_ms) wanted = wanted || first_frame_at_or_after(t, o.fps) == n;
    if (!wanted) continue;

    es2_offscreen_read(rgba.data());
    for (int y = 0; y < o.height; ++y) {  // to RGB, top row first
      // GL rows come bottom first: at 480 high, output row 0 takes GL row 479, and alpha is
      // dropped.
      const uint8_t* from = rgba.data() + static_cast<size_t>(o.height - 1 - y) * o.width * 4;
      uint8_t* to = layer.data() + static_cast<size_t>(y) * o.width * 3;
      for (int x = 0; x < o.width; ++x) {
        for (int c = 0; c < 3; ++c) to[x * 3 + c] = from[x * 4 + c];
      }
    }
    char name[64];
    // Six digits, zero-padded: frame 37 is /frame_000037.png.
    std::snprintf(name, sizeof name, "/frame_%06llu.png", static_cast<unsigned long long>(n));
    int width = 0, height = 0;
    // A missing, unreadable or differently sized reference fails the run, but later frames are
    // still compared.
    if (!read_png_rgb((o.reference + name).c_str(), mesa, width, height) || width != o.width ||
        height != o.height) {
      std::fprintf(stderr, "fixed-gl-compare: cannot read %s%s at %dx%d\n", o.reference.c_str(),
                   name, o.width, o.height);
      all_within = false;
      continue;
    }
    const FrameDifference d = frame_difference(layer.data(), mesa.data(), o.width, o.height, o.threshold);
    // In percent: at 640x480 (307200 pixels) with limit 0.2, 614 differing pixels pass (0.1999 %)
    // and 615 do not.
    const bool within = d.percent() <= o.limit;
    all_within = all_within && within;
    // The frame's own time, which may lie after the time asked for.
    const uint32_t ms = frame_time_ms(n, o.fps);
    std::printf("%8.3f s  %-16s %7.4f %% of pixels differ by more than %d/255 (largest %3d)%s\n",
                ms / 1000.0, scene_name(demo.current_scene), d.percent(), o.threshold, d.largest,
                within ? "" : "  OVER THE LIMIT");
    // Each line shows as soon as its frame is compared, even when stdout is a pipe.
    std::fflush(stdout);
    if (!o.pictures.empty()) {
      side_by_side(layer.data(), mesa.data(), o.width, o.height, o.threshold, picture);
      char file[64];
      // Named by the frame's time: 12000 ms gives /compare_012000.png.
      std::snprintf(file, sizeof file, "/compare_%06u.png", ms);
      // Width is three frames; a picture that cannot be written is reported but does not change
      // the exit status.
      if (!write_picture(o.pictures + file, picture.data(), o.width * 3, o.height)) {
        std::fprintf(stderr, "fixed-gl-compare: cannot write %s%s\n", o.pictures.c_str(), file);
      }
    }
  }
  // The average is over every drawn frame, compared or not.
  std::printf("%llu frames drawn with %lu draws (%.1f a frame)\n",
              static_cast<unsigned long long>(last_frame + 1), fgl_draw_count(),
              static_cast<double>(fgl_draw_count()) / static_cast<double>(last_frame + 1));
  // The layer stops before the context it drew with is closed.
  fgl_stop();
  es2_offscreen_close();
  return all_within ? 0 : 1;
}
