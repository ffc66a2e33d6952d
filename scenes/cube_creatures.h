#pragma once
// Scene 3: cube creatures. Thirteen creatures, each a body cube with six arms of
// eight shrinking cubes, in front of a wobbling textured backdrop. Each ring of
// arm cubes repeats the body's rotation a few steps (1/60 s each) late, so the
// arms trail like tentacles; the music's sync value 'b' makes every creature swell.
#include <cstdint>

#include "runtime/scene_setup.h"

void cube_creatures_init();  // start-up: called once by init_scenes
// The GL state it draws in, set by the show's frame at the first frame drawn
// after each switch to the scene (runtime/scene_setup.h).
extern const SceneActivation cube_creatures_activation;
void cube_creatures_draw();  // one frame; the show's frame opens it and draws the fade over it
// At each switch to the scene: every creature back to the rest pose (no GL).
void cube_creatures_start(uint32_t elapsed_ms);
// One step (1/60 s of the show's clock) of the creatures' motion at the step's
// time_angle: arm lag, body turning, the swell on sync value 'b' and its decay.
void cube_creatures_step(double time_angle);

// One arm cube. `angle` and `pulse` are what it is drawn with; the two delay
// stages hold the values it will take on the next two steps.
struct ArmSegment {
  float rest[3];   // centre in body units, before the body's size
  float angle[3];  // degrees about x, y, z
  float angle_delay1[3];
  float angle_delay2[3];
  float pulse_delay1;
  float pulse_delay2;
  float scale;  // size factor of the ring
  float pulse;
};

constexpr int creature_arm_rings = 8;
constexpr int creature_arm_directions = 6;  // +x, -x, +y, -y, +z, -z
constexpr int creature_segments = creature_arm_rings * creature_arm_directions;
constexpr int creature_total = 13;

struct Creature {
  float angle_x, angle_y, angle_z;  // body rotation, degrees
  float size;
  float pulse;  // swell factor, 1 at rest
  int32_t segment_count;
  ArmSegment segments[creature_segments];  // index 6 * ring + direction
};

// For inspection (tests): creature i (0 is the large central one) as the last
// step left it, and the number of creatures the step and draw walk.
const Creature& cube_creatures_creature(int i);
int cube_creatures_count();
