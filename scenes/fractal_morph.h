#pragma once
// Scene 2: fractal morph.
void fractal_morph_init();  // start-up: called once by init_scenes
void fractal_morph_draw(float fade);  // one frame; fade 1 is black, 0 the picture
