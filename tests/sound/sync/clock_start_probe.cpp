// Preloaded into the demo (LD_PRELOAD) to learn, with no change to the
// program, when its picture clock started: the program starts the clock with
// its last reading of the monotonic clock on the main thread before the
// toolkit's main loop, so the probe notes every such reading and, when the
// main loop is entered, writes the last one to the file named by
// MORVANE_CLOCK_PROBE_OUT ("clock_start_ns N", through a temporary name).
#include <dlfcn.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::atomic<long long> last_main_thread_ns{0};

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
    last_main_thread_ns.store(static_cast<long long>(now->tv_sec) * 1000000000 + now->tv_nsec);
  }
  return result;
}

void glutMainLoop() {
  static auto real = next<void (*)()>("glutMainLoop");
  write_clock_start();
  real();
}

}  // extern "C"
