#include "runtime/demo_state.h"

#include <ctime>

DemoState demo;

DemoState::DemoState()
    : run_requested(true),
      music_data(nullptr),
      music_size(0),
      music_song(nullptr),
      music_stream(nullptr),
      screen_width(0),
      screen_height(0),
      fullscreen(true),
      start_time_ms(0),
      sync_byte(0),
      elapsed_ms(0),
      time_angle(0.0),
      current_scene(-1),
      scene_changed(true) {}

void DemoState::switch_scene(int32_t scene) {
  scene_changed = true;
  current_scene = scene;
}

uint32_t clock_now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds wrap modulo 2^32, like the 32-bit multimedia timer.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void set_elapsed_ms(uint32_t elapsed_ms) {
  demo.elapsed_ms = elapsed_ms;
  // Recomputed from elapsed_ms every time, never accumulated.
  demo.time_angle = static_cast<double>(elapsed_ms) * 0.0015707963267948967;
}

void update_clock(uint32_t timer_ms) { set_elapsed_ms(timer_ms - demo.start_time_ms); }

bool is_quit_key(unsigned char key) { return key == 27 || key == 'Q' || key == 'q'; }
