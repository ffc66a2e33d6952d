#pragma once
// Scene 1: cube star and rings.
#include "runtime/scene_setup.h"

// The GL state it draws in, set by the show's frame at the first frame drawn
// after each switch to the scene (runtime/scene_setup.h).
extern const SceneActivation cube_star_activation;
void cube_star_draw();  // one frame; the show's frame opens it and draws the fade over it
