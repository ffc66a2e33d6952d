#pragma once
// Scene 1: cube star and rings.
void cube_star_draw(float fade);  // one frame; fade 1 is black, 0 the picture
