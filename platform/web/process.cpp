// The page as a process: what ends it, and what a page has no use for.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace {

EM_JS(void, page_report_fatal, (const char* what), { Module.page.fatal(UTF8ToString(what)); });

}  // namespace

[[noreturn]] void platform_fatal(const char* what) {
  std::fprintf(stderr, "morvane: %s\n", what);
  // The page shows it in place of the show, with a way back to the dialog.
  page_report_fatal(what);
  std::exit(1);
}

// The browser's allocator is ours (a WebAssembly heap that only grows): nothing
// freed goes back to a system.
void platform_keep_freed_memory() {}

// WebGL compiles its few shaders when the show starts; there is no driver to load.
void platform_preload_display() {}

bool platform_is_warm_up_run(int, char**) { return false; }

int platform_run_warm_up() { return 0; }
