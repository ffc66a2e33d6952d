#pragma once
// Scene 6: closing credits. A tumbling cluster of seven cubes at the lower
// left, the two credits pages scrolling up through the middle until they come
// to rest, and a spinning burst of faint rays at the upper right. The scene
// holds for as long as the show runs.
#include <cstdint>

#include "runtime/scene_setup.h"

void closing_credits_init();  // start-up: called once by init_scenes
// The GL state it draws in, set by the show's frame at the first frame drawn
// after each switch to the scene (runtime/scene_setup.h).
extern const SceneActivation closing_credits_activation;
void closing_credits_draw();  // one frame; the show's frame opens it and draws the fade over it
// At each switch to the scene: the scroll starts at elapsed_ms and the rays
// are drawn afresh from the shared generator (no GL).
void closing_credits_start(uint32_t elapsed_ms);

// One ray of the burst: a rotation, degrees about an axis left unnormalised.
struct Ray {
  float angle;
  float axis_x, axis_y, axis_z;
};
constexpr int burst_ray_count = 333;

// The burst's spin about x, y and z at clock angle t (degrees, 0 <= a < 360):
// 36 t, 23 t and 29 t reduced modulo 360 in double precision.
struct RaySpin {
  float x, y, z;
};
RaySpin closing_credits_ray_spin(double t);

// For inspection (tests): the rays drawn at the last switch to the scene, the
// scroll origin and the scroll offset of the last draw.
const Ray* closing_credits_rays();
uint32_t closing_credits_start_ms();
float closing_credits_scroll_offset();
