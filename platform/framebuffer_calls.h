#pragma once
// The framebuffer entry points that the letterbox (show/letterbox.h) draws
// with, found through a platform's own lookup of GL entry points by name
// (glXGetProcAddressARB, wglGetProcAddress, OSMesaGetProcAddress). Every
// platform that letterboxes, and the offscreen host's users, share it.
#include "show/letterbox.h"

// The platform's way to the GL's entry points beyond 1.1, by name; null for an
// unknown name.
using GlProcLookup = void* (*)(const char* name);

// Fills `calls` when the context current on this thread offers framebuffer
// objects and the blit (by its version or its extensions) and `lookup` gives
// every entry point; false otherwise (and for a null lookup).
bool load_framebuffer_calls(GlProcLookup lookup, FramebufferCalls& calls);
