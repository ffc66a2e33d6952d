#pragma once
// Scene 0: plasma tunnel and cube lattice.
void plasma_tunnel_draw(float fade);  // one frame; fade 1 is black, 0 the picture
