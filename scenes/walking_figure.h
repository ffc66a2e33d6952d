#pragma once
// Scene 4: walking figure.
void walking_figure_init();  // start-up: called once by init_scenes
void walking_figure_draw(float fade);  // one frame; fade 1 is black, 0 the picture
