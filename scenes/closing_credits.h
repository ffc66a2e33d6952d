#pragma once
// Scene 6: closing credits.
void closing_credits_init();  // start-up: called once by init_scenes
void closing_credits_draw(float fade);  // one frame; fade 1 is black, 0 the picture
