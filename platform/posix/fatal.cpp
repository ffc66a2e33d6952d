/*
 * Prints one "morvane: <what>" line on stderr, then exits with EXIT_FAILURE.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

void platform_fatal(const char* what) {
  std::fprintf(stderr, "morvane: %s\n", what);
  std::exit(EXIT_FAILURE);
}
