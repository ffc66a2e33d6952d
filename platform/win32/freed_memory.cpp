#include "platform/platform.h"

// The system's heap keeps freed blocks for reuse by itself, and the GL comes
// from the graphics driver: there is nothing to tune.
void platform_keep_freed_memory() {}
