// PLACEHOLDER entry point until the setup dialog lands: runs the show windowed.
#include "app/music.h"
#include "runtime/demo_state.h"
int main() {
  demo.screen_width = 800;
  demo.screen_height = 600;
  demo.fullscreen = false;
  demo.demo_run();
  return 1;
}
