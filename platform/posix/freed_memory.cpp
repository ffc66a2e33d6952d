#include <malloc.h>

#include "platform/platform.h"

void platform_keep_freed_memory() {
  // Blocks up to 32 MiB (glibc's largest threshold) come from the heap rather
  // than from mmap, which would unmap them again at every free.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  // Up to 256 MiB of free memory at the top of the heap stays with the process.
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}
