#pragma once
// Scene 7: cube tunnel.
void cube_tunnel_init();  // start-up: called once by init_scenes
void cube_tunnel_draw();  // one frame; the show's frame draws the fade over it
