#pragma once
// The GL state handling that every scene shares: how its frame opens, the run
// of calls its activation makes (with the scene's own values), and the black
// fade veil the show's frame draws over every scene.
#include <GL/gl.h>

// A positional light, given while the modelview matrix is the identity so that
// it stays fixed relative to the eye.
struct SceneLight {
  GLfloat position[4];
  GLfloat ambient[4];
  GLfloat diffuse[4];
  GLfloat specular[4];
};

struct SceneActivation {
  GLfloat clear_colour[4];
  GLfloat material_specular[4];
  GLfloat shininess;
  GLfloat material_diffuse[4];
  SceneLight light1;
  // A second light, on and set right after light 1; nullptr for none (light 2 off).
  const SceneLight* light2;
};

// Clear colour, clear depth 1, lighting and light 1 on, front material
// (specular, shininess, diffuse), light 1, light 2 on and set (or off where
// the scene has none), smooth shading, depth test on: in this order. Light 2
// thus stays on from a scene's activation to the next scene's, the veil over
// each of its frames included.
void run_activation(const SceneActivation& activation);

// Depth test off, blending (source alpha, one minus source alpha) on, black at
// alpha `fade`, one quad from (-2, -1) to (2, 1) at depth z in the current
// frame, counter-clockwise seen from the eye; then blending off, depth test on.
// At fade 0 the quad, which would change no pixel, is left out; the state is the same.
void draw_fade_veil(float fade, GLfloat z);

// A sprite: the whole bound texture on a square from (-half, -half) to (half,
// half) in the z = 0 plane, counter-clockwise, texture row 0 at the bottom.
void draw_sprite(GLfloat half);

// How every scene's frame opens (the show's frame does it before the scene's
// draw): the identity modelview matrix, then, on the first frame drawn after
// a switch (demo.scene_changed), run_activation with the scene's values, which
// consumes the switch. What the scene carries from frame to frame (its own
// clock, particles, creatures) is set afresh by its start, at the switch
// itself, whether or not a frame is drawn then.
void begin_scene_frame(const SceneActivation& activation);

// Solid front faces only: back-face culling on, front polygons filled.
void draw_front_faces_filled();
// The current colour feeds the ambient and diffuse material, front and back.
void colour_feeds_material();
