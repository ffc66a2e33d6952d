#pragma once
// Scene 7: cube tunnel.
void cube_tunnel_init();            // start-up: called once by init_scenes
void cube_tunnel_draw(float fade);  // one frame; fade 1 is black, 0 the picture
