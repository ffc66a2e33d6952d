// Preloaded into the demo (LD_PRELOAD) to learn, with no change to the
// program, when its picture clock started: the program starts the clock with
// its last reading of the monotonic clock on the main thread before the
// toolkit's main loop, so the probe notes every such reading and, when the
// main loop is entered, writes the last one to the file named by
// MORVANE_CLOCK_PROBE_OUT ("clock_start_ns N", through a temporary name).
//
// With MORVANE_FRAMES_PROBE_OUT and MORVANE_DEMO_SYMBOL (the program's `demo`
// object as its symbol table gives it, in hex, for a position-independent
// program: relative to where it is loaded) it also writes, at the program's
// end, one line "frame NS ELAPSED_MS" for every frame the program shows: the
// show's time that the frame's tick set, and the frame's clock reading, the
// first reading of the monotonic clock on the main thread after the frame
// before it was shown (the loop's and the tick's readings, microseconds apart;
// the drawing's own readings come later and are not taken).
#include <dlfcn.h>
#include <link.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/demo_state.h"

namespace {

std::atomic<long long> last_main_thread_ns{0};
// The frame's clock reading: the first main-thread reading since the last
// buffer swap (0: none yet since then).
long long frame_clock_ns = 0;
bool shown_a_frame = false;

bool on_main_thread() { return syscall(SYS_gettid) == getpid(); }

void write_clock_start() {
  const char* path = std::getenv("MORVANE_CLOCK_PROBE_OUT");
  if (path == nullptr) return;
  const std::string part = std::string(path) + ".part";
  std::FILE* out = std::fopen(part.c_str(), "w");
  if (out == nullptr) return;
  std::fprintf(out, "clock_start_ns %lld\n", last_main_thread_ns.load());
  if (std::fclose(out) == 0) std::rename(part.c_str(), path);
}

// The frames of a long show at a few hundred per second, kept in place
// until the end: no allocation, no writing while the show runs.
struct Frame {
  long long ns;
  uint32_t elapsed_ms;
};
constexpr int max_frames = 1 << 17;
Frame frames[max_frames];
int frame_count = 0;

const DemoState* demo_object() {
  static const DemoState* found = [] () -> const DemoState* {
    const char* symbol = std::getenv("MORVANE_DEMO_SYMBOL");
    if (symbol == nullptr || std::getenv("MORVANE_FRAMES_PROBE_OUT") == nullptr) return nullptr;
    uintptr_t base = 0;  // the program's load address: the first object listed
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
          *static_cast<uintptr_t*>(out) = info->dlpi_addr;
          return 1;
        },
        &base);
    return reinterpret_cast<const DemoState*>(base + std::strtoull(symbol, nullptr, 16));
  }();
  return found;
}

void write_frames() {
  const char* path = std::getenv("MORVANE_FRAMES_PROBE_OUT");
  if (path == nullptr || frame_count == 0) return;
  const std::string part = std::string(path) + ".part";
  std::FILE* out = std::fopen(part.c_str(), "w");
  if (out == nullptr) return;
  for (int i = 0; i < frame_count; ++i)
    std::fprintf(out, "frame %lld %u\n", frames[i].ns, frames[i].elapsed_ms);
  if (std::fclose(out) == 0) std::rename(part.c_str(), path);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, struct timespec* now) {
  static auto real = next<int (*)(clockid_t, struct timespec*)>("clock_gettime");
  const int result = real(clock, now);
  if (result == 0 && clock == CLOCK_MONOTONIC && on_main_thread()) {
    const long long ns = static_cast<long long>(now->tv_sec) * 1000000000 + now->tv_nsec;
    last_main_thread_ns.store(ns);
    if (frame_clock_ns == 0) frame_clock_ns = ns;
  }
  return result;
}

void glutMainLoop() {
  static auto real = next<void (*)()>("glutMainLoop");
  write_clock_start();
  if (demo_object() != nullptr) std::atexit(write_frames);
  real();
}

// Every frame is shown by one buffer swap. The first frame's readings go back
// to the program's start, so frames are taken from the second one on.
void glutSwapBuffers() {
  static auto real = next<void (*)()>("glutSwapBuffers");
  const DemoState* state = demo_object();
  if (state != nullptr && on_main_thread()) {
    if (shown_a_frame && frame_clock_ns != 0 && frame_count < max_frames) {
      frames[frame_count++] = Frame{frame_clock_ns, state->elapsed_ms};
    }
    shown_a_frame = true;
    frame_clock_ns = 0;
  }
  real();
}

}  // extern "C"
