#include "runtime/music_wait.h"

#include <thread>

#include "runtime/demo_state.h"

bool wait_for_music_start(uint32_t (*position)(), uint32_t timeout_ms) {
  const uint32_t begin = clock_now_ms();
  while (position() == 0) {
    if (clock_now_ms() - begin >= timeout_ms) return false;
    std::this_thread::yield();
  }
  return true;
}
