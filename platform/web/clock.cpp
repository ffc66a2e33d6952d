#include <emscripten.h>

#include <cstdint>

#include "platform/platform.h"

// The page's performance.now(): monotonic, finer than a millisecond, counted
// from the page's start; whole milliseconds modulo 2^32 like the other clocks.
uint32_t platform_clock_ms() {
  return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
}
