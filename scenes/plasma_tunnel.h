#pragma once
// Scene 0: plasma tunnel and cube lattice. A 5 x 5 x 5 block of small pulsing
// cubes, coloured by their place, tumbles in front of a rotating funnel seen
// from its wide end; the funnel carries a grey interference pattern computed
// anew on every frame and tinted by the rim's lit colours.
#include <GL/gl.h>

#include <cstdint>

#include "runtime/scene_setup.h"

// The GL state it draws in, set by the show's frame at the first frame drawn
// after each switch to the scene (runtime/scene_setup.h).
extern const SceneActivation plasma_tunnel_activation;
void plasma_tunnel_draw();  // one frame; the show's frame opens it and draws the fade over it

constexpr int plasma_size = 64;  // texels per side of the pattern

// For inspection (tests): the pattern the last draw uploaded (64 x 64 RGB,
// row 0 first, column i along s) and the texture that carries it (0 before
// the scene's first draw).
const uint8_t* plasma_tunnel_image();
GLuint plasma_tunnel_texture();
