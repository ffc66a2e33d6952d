#pragma once
// Scene 3: cube creatures.
void cube_creatures_init();  // start-up: called once by init_scenes
void cube_creatures_draw(float fade);  // one frame; fade 1 is black, 0 the picture
