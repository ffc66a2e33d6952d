#pragma once
// Scene 5: waving sheet and block title.
#include <cstdint>

#include "runtime/scene_setup.h"

// The GL state it draws in, set by the show's frame at the first frame drawn
// after each switch to the scene (runtime/scene_setup.h).
extern const SceneActivation waving_sheet_activation;
void waving_sheet_draw();  // one frame; the show's frame opens it and draws the fade over it
// At each switch to the scene: the wall's 12 s cycle starts at elapsed_ms.
void waving_sheet_start(uint32_t elapsed_ms);

// For inspection only: the title bitmap's row mask (bit i = column i, the
// leftmost cube being column 0), rows 0..6 from the top; 0 outside that range.
uint32_t waving_sheet_title_row(int row);
