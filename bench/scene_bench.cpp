// morvane-bench: how fast each scene renders offscreen with the demo's own
// frame path, beside a frame that only clears and finishes, and how many heap
// allocations a frame makes once the scene is running. Also renders one scene
// on its own for a profiler (--profile-scene). With --screen, every frame is
// drawn through the letterboxed full-screen path: at each size into a
// framebuffer and scaled onto a screen of that size.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "platform/framebuffer_calls.h"
#include "platform/offscreen/offscreen_host.h"
#include "runtime/demo_state.h"
#include "show/frame.h"
#include "show/letterbox.h"
#include "show/scene_table.h"
#include "show/timeline.h"

namespace {

struct Size {
  int width;
  int height;
};

std::vector<int> every_scene() {
  std::vector<int> all;
  for (const SceneEntry& scene : scene_table) all.push_back(scene.id);
  return all;
}

struct Settings {
  std::vector<Size> sizes = {{640, 480}, {800, 600}, {1024, 768}};
  std::vector<int> scenes = every_scene();
  int runs = 5;
  int frames = 60;  // one second of the show per run at 60 fps
  int warmup = 30;
  int profile_scene = -1;  // render only this scene, for perf
  int profile_frames = 300;
  std::string perf_control;  // perf's control fifo: measured frames only
  Size screen = {0, 0};      // draw through the letterbox onto this screen (0: directly)
};

// The start of the scene's longest hold: a stretch of the show where the scene
// is fully visible (fade 0) for seconds.
uint32_t hold_start(int scene) {
  uint32_t best_start = 0;
  uint32_t best_length = 0;
  for (int row = 0; row < timeline_rows; ++row) {
    if (timeline[row].scene != scene || timeline[row].phase != phase_hold) continue;
    const uint32_t end = timeline_row_end(row, UINT32_MAX);
    if (end - timeline[row].start_ms > best_length) {
      best_length = end - timeline[row].start_ms;
      best_start = timeline[row].start_ms;
    }
  }
  return best_start;
}

uint32_t frame_ms(uint32_t start, int k) { return start + static_cast<uint32_t>(k * 1000 / 60); }

// One finished frame as the display sees it: through the letterbox where it is
// open (scaled onto the screen), else straight into the buffer.
void render_at(uint32_t ms) {
  letterbox_begin_frame();
  offscreen_render_at(ms);
  if (letterbox_active()) {
    letterbox_end_frame();
    glFinish();
  }
}

void* osmesa_lookup(const char* name) {
  return reinterpret_cast<void*>(OSMesaGetProcAddress(name));
}

// The scene is switched to afresh, as when it comes back after another scene,
// so every run starts from its activation and shows the same stretch: its
// first frame, at `start`, runs the one step due then, 60 frames a second one
// step each after it.
void restart_scene(uint32_t start) {
  demo.switch_scene(-1);
  restart_steps_at(start);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct RunFigures {
  double fps_median = 0, fps_min = 0, fps_max = 0;
  double cpu_ms_per_frame = 0;  // all threads (llvmpipe rasterises on several)
  double ours_per_frame = 0;    // heap allocations, steady state
  double library_per_frame = 0;
};

RunFigures summarise(std::vector<double> fps, double cpu_seconds, int frames, uint64_t ours,
                     uint64_t library, int counted_frames) {
  RunFigures f;
  std::sort(fps.begin(), fps.end());
  f.fps_median = fps[fps.size() / 2];
  if (fps.size() % 2 == 0) f.fps_median = (fps[fps.size() / 2 - 1] + fps[fps.size() / 2]) / 2;
  f.fps_min = fps.front();
  f.fps_max = fps.back();
  f.cpu_ms_per_frame = cpu_seconds * 1000.0 / frames;
  f.ours_per_frame = static_cast<double>(ours) / counted_frames;
  f.library_per_frame = static_cast<double>(library) / counted_frames;
  return f;
}

// The measuring loop of every row: `runs` runs of `frames` frames, each run
// begun by `begin_run` and each frame drawn and finished by `frame(k)`.
// Allocations count from frame `first_counted` of each run on.
template <typename BeginRun, typename Frame>
RunFigures measure(const Settings& s, int first_counted, BeginRun begin_run, Frame frame) {
  std::vector<double> fps;
  double cpu = 0;
  uint64_t ours = 0;
  uint64_t library = 0;
  for (int run = 0; run < s.runs; ++run) {
    begin_run();
    if (first_counted == 0) reset_allocation_counts();
    const double cpu_start = process_cpu_seconds();
    const auto wall_start = std::chrono::steady_clock::now();
    for (int k = 0; k < s.frames; ++k) {
      if (k == first_counted && k > 0) reset_allocation_counts();
      frame(k);
    }
    const AllocationCounts counts = allocation_counts();
    fps.push_back(s.frames / seconds_since(wall_start));
    cpu += process_cpu_seconds() - cpu_start;
    ours += counts.ours;
    library += counts.library;
  }
  return summarise(fps, cpu, s.frames * s.runs, ours, library,
                   (s.frames - first_counted) * s.runs);
}

RunFigures measure_scene(int scene, const Settings& s) {
  const uint32_t start = hold_start(scene);
  restart_scene(start);
  for (int k = 0; k < s.warmup; ++k) render_at(frame_ms(start, k));
  // The activation frame sets state up; allocations count from the next one.
  return measure(s, 1, [start] { restart_scene(start); },
                 [&](int k) { render_at(frame_ms(start, k)); });
}

// The floor under every scene: clear colour and depth, then wait for the GL.
void clear_frame() {
  letterbox_begin_frame();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  letterbox_end_frame();
  glFinish();
}

RunFigures measure_baseline(const Settings& s) {
  glClearColor(0, 0, 0, 0);
  for (int k = 0; k < s.warmup; ++k) clear_frame();
  return measure(s, 0, [] {}, [](int) { clear_frame(); });
}

void perf_command(const std::string& fifo, const char* command) {
  if (fifo.empty()) return;
  const int fd = open(fifo.c_str(), O_WRONLY);
  if (fd < 0) return;
  const ssize_t written = write(fd, command, std::strlen(command));
  (void)written;
  close(fd);
}

// One scene for a profiler: warm-up outside, the measured frames inside
// perf's enable/disable.
int profile(const Settings& s) {
  const Size size = s.sizes.front();
  if (!offscreen_open(size.width, size.height)) {
    std::fprintf(stderr, "morvane-bench: no offscreen OpenGL context\n");
    return 1;
  }
  const int scene = s.profile_scene;
  const uint32_t start = hold_start(scene);
  restart_scene(start);
  for (int k = 0; k < s.warmup; ++k) render_at(frame_ms(start, k));
  perf_command(s.perf_control, "enable\n");
  for (int k = 0; k < s.profile_frames; ++k) {
    // Loop over the same stretch; the scene keeps running, no re-activation.
    render_at(frame_ms(start, s.warmup + k % (s.frames * 4)));
  }
  perf_command(s.perf_control, "disable\n");
  offscreen_close();
  return 0;
}

// Scene names of the scene table, separated by commas.
bool parse_list(const char* text, std::vector<int>& out) {
  out.clear();
  std::string rest = text;
  while (true) {
    const size_t comma = rest.find(',');
    const int32_t scene = scene_by_name(rest.substr(0, comma).c_str());
    if (scene < 0) return false;
    out.push_back(scene);
    if (comma == std::string::npos) break;
    rest.erase(0, comma + 1);
  }
  return !out.empty();
}

bool parse_sizes(const char* text, std::vector<Size>& out) {
  out.clear();
  for (const char* p = text; *p != '\0';) {
    int w = 0, h = 0, used = 0;
    if (std::sscanf(p, "%dx%d%n", &w, &h, &used) != 2 || w < 1 || h < 1 || w > 8192 || h > 8192) {
      return false;
    }
    out.push_back({w, h});
    p += used;
    if (*p == ',') ++p;
    else if (*p != '\0') return false;
  }
  return !out.empty();
}

int usage(FILE* out, int status) {
  std::fputs(
      "Usage: morvane-bench [--sizes WxH,...] [--scenes NAME,...] [--runs N] [--frames N]\n"
      "                     [--warmup N] [--screen WxH]\n"
      "       morvane-bench --profile-scene NAME [--sizes WxH] [--frames N] [--perf-control FIFO]\n"
      "       morvane-bench --list-scenes\n"
      "       morvane-bench --list-holds      (each scene's name and where its runs start, in ms)\n"
      "Prints, per size, one row per scene: frames per second offscreen (median, min\n"
      "and max of the runs), CPU ms per frame over all threads, and heap allocations\n"
      "per frame in steady state (ours / the libraries'). Defaults: 640x480,800x600,\n"
      "1024x768, all scenes, 5 runs of 60 frames after 30 frames of warm-up.\n"
      "Scenes go by their names in the show's scene table (--list-scenes prints them).\n"
      "--screen: each size is drawn into a framebuffer and scaled onto a screen of\n"
      "this size with black bars (the full-screen fallback), scaling included.\n",
      out);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto positive = [&](int& field) {
      if (value == nullptr || std::atoi(value) < 1) return false;
      field = std::atoi(value);
      ++i;
      return true;
    };
    bool ok = true;
    if (arg == "--help") return usage(stdout, 0);
    if (arg == "--list-scenes") {
      for (const SceneEntry& scene : scene_table) std::printf("%s\n", scene.name);
      return 0;
    }
    if (arg == "--list-holds") {
      for (const SceneEntry& scene : scene_table)
        std::printf("%s\t%u\n", scene.name, hold_start(scene.id));
      return 0;
    }
    if (arg == "--sizes") ok = value != nullptr && parse_sizes(value, s.sizes) && ++i;
    else if (arg == "--scenes") ok = value != nullptr && parse_list(value, s.scenes) && ++i;
    else if (arg == "--runs") ok = positive(s.runs);
    else if (arg == "--frames") ok = positive(s.frames);
    else if (arg == "--warmup") ok = positive(s.warmup);
    else if (arg == "--profile-frames") ok = positive(s.profile_frames);
    else if (arg == "--profile-scene") {
      std::vector<int> one;
      ok = value != nullptr && parse_list(value, one) && one.size() == 1 && ++i;
      if (ok) s.profile_scene = one[0];
    } else if (arg == "--screen") {
      std::vector<Size> one;
      ok = value != nullptr && parse_sizes(value, one) && one.size() == 1 && ++i;
      if (ok) s.screen = one[0];
    } else if (arg == "--perf-control" && value != nullptr) {
      s.perf_control = value;
      ++i;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "morvane-bench: bad argument '%s'\n", arg.c_str());
      return usage(stderr, 2);
    }
  }
  if (s.profile_scene >= 0) return profile(s);

  const bool letterboxed = s.screen.width > 0;
  const Size first = letterboxed ? s.screen : s.sizes.front();
  if (!offscreen_open(first.width, first.height)) {
    std::fprintf(stderr, "morvane-bench: no offscreen OpenGL context\n");
    return 1;
  }
  std::printf("renderer: %s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  std::printf(
      "%d runs of %d frames after %d frames of warm-up; show time advances 1/60 s a frame\n\n",
      s.runs, s.frames, s.warmup);
  std::printf(
      "| size | scene | fps median | fps min | fps max | CPU ms/frame | allocs/frame ours | "
      "allocs/frame GL |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|\n");
  for (const Size& size : s.sizes) {
    char size_name[64];
    if (letterboxed) {
      FramebufferCalls framebuffer_calls{};
      if (!load_framebuffer_calls(osmesa_lookup, framebuffer_calls) ||
          !letterbox_open(framebuffer_calls, size.width, size.height)) {
        std::fprintf(stderr, "morvane-bench: the offscreen context has no framebuffer objects\n");
        return 1;
      }
      letterbox_set_screen(s.screen.width, s.screen.height);
      std::snprintf(size_name, sizeof size_name, "%dx%d on %dx%d", size.width, size.height,
                    s.screen.width, s.screen.height);
    } else {
      offscreen_resize(size.width, size.height);
      std::snprintf(size_name, sizeof size_name, "%dx%d", size.width, size.height);
    }
    auto row = [&](const char* name, const RunFigures& f) {
      std::printf("| %s | %s | %.1f | %.1f | %.1f | %.2f | %.2f | %.2f |\n", size_name, name,
                  f.fps_median, f.fps_min, f.fps_max, f.cpu_ms_per_frame, f.ours_per_frame,
                  f.library_per_frame);
      std::fflush(stdout);
    };
    row("baseline: clear + finish", measure_baseline(s));
    for (int scene : s.scenes) row(scene_name(scene), measure_scene(scene, s));
    letterbox_close();
  }
  offscreen_close();
  return 0;
}
