/*
 * Defines the global show state and its clock setter, which derives the angle afresh from the
 * milliseconds.
 */
#include "runtime/demo_state.h"

DemoState demo;

// -1 matches no timeline scene, so the first frame switches.
DemoState::DemoState()
    : sync_byte(0),
      elapsed_ms(0),
      time_angle(0.0),
      current_scene(-1),
      scene_changed(true) {}

void DemoState::switch_scene(int32_t scene) {
  scene_changed = true;
  current_scene = scene;
}

double time_angle_at(uint32_t elapsed_ms) {
  return static_cast<double>(elapsed_ms) * 0.0015707963267948967;
}

void set_elapsed_ms(uint32_t elapsed_ms) {
  demo.elapsed_ms = elapsed_ms;
  // Recomputed from elapsed_ms every time, never accumulated.
  demo.time_angle = time_angle_at(elapsed_ms);
}
