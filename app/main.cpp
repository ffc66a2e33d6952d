// Morvane: the setup dialog, then the show.
#include <FL/Fl.H>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/message_box.h"
#include "app/music.h"
#include "app/setup_dialog.h"
#include "app/start_up.h"
#include "runtime/demo_state.h"

namespace {

void run_demo() { demo.demo_run(); }

// The toolkit's fatal errors (no X display above all) end the program with one
// line that says what is wrong and a failure code.
void toolkit_fatal(const char* format, ...) {
  if (std::strncmp(format, "Can't open display", 18) == 0) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      std::fputs("morvane: cannot open the display: DISPLAY is not set\n", stderr);
    } else {
      std::fprintf(stderr, "morvane: cannot open the display \"%s\"\n", display);
    }
  } else {
    va_list args;
    va_start(args, format);
    std::fputs("morvane: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
  }
  std::exit(EXIT_FAILURE);
}

}  // namespace

int main() {
  Fl::fatal = toolkit_fatal;
  const StartUpSteps steps{music_version, music_configure, show_message_box, run_setup_dialog,
                           run_demo};
  return run_start_up(steps);
}
