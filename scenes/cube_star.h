#pragma once
// Scene 1: cube star and rings.
void cube_star_draw();  // one frame; the show's frame draws the fade over it
