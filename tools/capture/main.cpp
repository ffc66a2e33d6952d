// morvane-capture: the show rendered offscreen at a fixed frame rate, written as
// a video with its music, a PNG sequence or one picture.
#include <cstdio>
#include <string>

#include "tools/capture/capture_options.h"
#include "tools/capture/capture_run.h"

int main(int argc, char** argv) {
  CaptureOptions options;
  std::string error;
  switch (parse_capture_options(argc, argv, options, error)) {
    case ParseOutcome::help:
      std::fputs(capture_usage(), stdout);
      return 0;
    case ParseOutcome::version:
      // The project's one version number, handed down by the build.
      std::printf("morvane-capture (Morvane) %s\n", MORVANE_VERSION);
      return 0;
    case ParseOutcome::error:
      std::fprintf(stderr, "morvane-capture: %s\nTry 'morvane-capture --help' for more.\n",
                   error.c_str());
      return 2;
    case ParseOutcome::run:
      break;
  }
  return run_capture(options);
}
