#pragma once
// Scene 2: fractal morph.
#include <GL/gl.h>

#include "runtime/scene_setup.h"

// One cube of the cloud: where it sits in each of the two shapes.
struct MorphPoint {
  float spiral_x, spiral_y, spiral_z;  // spiral_z is always 0: the spiral lies in x-y
  float curl_x, curl_y, curl_z;        // curl_x is always 0: the curl lies in y-z
};

constexpr int morph_point_count = 333;

void fractal_morph_init();  // start-up: called once by init_scenes, first user of demo_rand
// The GL state it draws in, set by the show's frame at the first frame drawn
// after each switch to the scene (runtime/scene_setup.h).
extern const SceneActivation fractal_morph_activation;
void fractal_morph_draw();  // one frame; the show's frame opens it and draws the fade over it

// For inspection only: the cloud's morph_point_count points, fixed after start-up.
const MorphPoint* fractal_morph_points();
