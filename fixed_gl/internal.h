#pragma once
// What the layer's parts call of each other beyond state.h.
#include "fixed_gl/es2.h"

// Immediate-mode assembly (immediate.cpp), for the evaluators.
void begin_primitive(GLenum mode);
void emit_vertex(const float* position, const float* normal, const float* colour, const float* tex);
void end_primitive();
// Immediate-mode quads are split the way Mesa splits the draw they would be
// part of there: consecutive GL_QUADS primitives with nothing between them
// but vertex attributes form one draw, split along 1-3 when any of its
// vertices lies outside the clip volume, else along 0-2. This ends the
// current group (at every call that makes Mesa draw what it has collected:
// a state change, a matrix call, glCallList, another primitive type ...).
void end_quad_group();

// Evaluator state (evaluators.cpp).
void reset_evaluators();
// True when `cap` is an evaluator switch (GL_MAP2_*); sets it.
bool set_evaluator_switch(GLenum cap, bool on);

// Lighting (lighting.cpp): GL_COLOR_MATERIAL switched on or off.
void colour_material_switched(bool on);
