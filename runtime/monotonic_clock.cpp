// The millisecond timer on POSIX systems. Windows has its own in platform/win32/.
#include <ctime>

#include "runtime/demo_state.h"

uint32_t clock_now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds wrap modulo 2^32, like the 32-bit multimedia timer.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}
