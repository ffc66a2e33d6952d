#pragma once
// Scene 4: walking figure. A little blue cube figure walks round a turning ring
// of 17 pink slabs while 1024 spinning star sprites stream out of the ring's
// centre towards the viewer.
#include <cstdint>

#include "runtime/scene_setup.h"

void walking_figure_init();  // start-up: called once by init_scenes
// The GL state it draws in, set by the show's frame at the first frame drawn
// after each switch to the scene (runtime/scene_setup.h).
extern const SceneActivation walking_figure_activation;
void walking_figure_draw();  // one frame; the show's frame opens it and draws the fade over it
// At each switch to the scene: every particle launched afresh at a random age
// with a random colour, eight draws of the shared generator each (no GL).
void walking_figure_start(uint32_t elapsed_ms);
// One step (1/60 s of the show's clock): every particle flies by its velocity;
// one past the viewer starts again at the emitter (three draws). No GL.
void walking_figure_step(double time_angle);

// One star sprite: position, then velocity in units per step.
struct StarParticle {
  float x, y, z;
  float vx, vy, vz;
};
constexpr int star_particle_count = 1024;

// For inspection (tests): the particle stream and its colours (RGBA bytes), as
// the last step left them, and how many ring slabs the last draw put down.
const StarParticle* walking_figure_stars();
const uint8_t (*walking_figure_star_colours())[4];
int walking_figure_ring_slab_count();
