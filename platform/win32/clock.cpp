// The millisecond timer on Windows: the performance counter, monotonic and
// independent of the system time, cut to 32 bits so that it wraps like the
// multimedia timer.
#include <windows.h>

#include "platform/platform.h"

uint32_t platform_clock_ms() {
  static const uint64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<uint64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const uint64_t ticks = static_cast<uint64_t>(now.QuadPart);
  // Whole seconds and the rest apart, so that ticks * 1000 cannot overflow.
  const uint64_t ms = ticks / frequency * 1000u + ticks % frequency * 1000u / frequency;
  return static_cast<uint32_t>(ms);
}
