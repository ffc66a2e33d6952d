#include "tools/capture/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t stop_signal_number = 0;
// A pipe the handler writes a byte into: its read end is the wake descriptor.
int wake_pipe[2] = {-1, -1};

void request_stop(int signal_number) {
  const int saved = errno;
  stop_signal_number = signal_number;
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    // Full after many signals: it is readable already, which is all it says.
    [[maybe_unused]] const ssize_t n = write(wake_pipe[1], &byte, 1);
  }
  errno = saved;
}

}  // namespace

void catch_stop_signals() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;  // the number alone still stops every loop
  }
  struct sigaction action {};
  action.sa_handler = request_stop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

int stop_signal() { return stop_signal_number; }

int stop_wake_fd() { return wake_pipe[0]; }
