// Morvane: the setup dialog, then the show.
#include "app/message_box.h"
#include "app/music.h"
#include "app/setup_dialog.h"
#include "app/start_up.h"
#include "runtime/demo_state.h"

namespace {

void run_demo() { demo.demo_run(); }

}  // namespace

int main() {
  const StartUpSteps steps{music_version, music_configure, show_message_box, run_setup_dialog,
                           run_demo};
  return run_start_up(steps);
}
