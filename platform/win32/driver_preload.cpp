#include "platform/platform.h"

// The system's OpenGL loads its driver when the display's context is made;
// nothing is prepared ahead of it here yet.
void platform_preload_display() {}

// The system's GL comes from the graphics driver, which keeps its own caches.
bool platform_is_warm_up_run(int, char**) { return false; }
int platform_run_warm_up() { return 0; }
