#include "platform/platform.h"

// The system's OpenGL loads its driver when the display's context is made;
// nothing is prepared ahead of it here yet.
void platform_preload_display() {}
