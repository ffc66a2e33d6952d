#pragma once
// Scene 5: waving sheet and block title.
void waving_sheet_draw(float fade);  // one frame; fade 1 is black, 0 the picture
