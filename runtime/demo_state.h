#pragma once
// What every scene reads: the show's clock, the current scene and its switch,
// and the sync value of a module song. The clock's source (platform/platform.h),
// the frame (show/frame.h) and the run's own state (the dialog's answer, the
// music, the display's size: app/) live in the layers above.
#include <atomic>
#include <cstdint>

struct DemoState {
  DemoState();

  std::atomic<uint8_t> sync_byte;  // the music's sync value for scene 3; stored from any thread
  uint32_t elapsed_ms;             // milliseconds since the clock start (wraps modulo 2^32)
  double time_angle;               // elapsed_ms * pi / 2000: one turn every 4 s
  int32_t current_scene;           // scene now shown, -1 before the first step
  bool scene_changed;              // raised by switch_scene, consumed by the scene's next draw

  void switch_scene(int32_t scene);
};

extern DemoState demo;

// --- clock -----------------------------------------------------------------
// Sets elapsed_ms directly (offscreen rendering, capture) and recomputes time_angle.
void set_elapsed_ms(uint32_t elapsed_ms);
// time_angle at elapsed_ms: elapsed_ms * pi / 2000, the clock's angle at any
// time (the scenes' steps run at times of their own, show/step_clock.h).
double time_angle_at(uint32_t elapsed_ms);
