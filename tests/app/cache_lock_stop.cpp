// Preloaded into the program by the end-to-end test: the process started
// with the argument named by MORVANE_STOP_IN_LOCK (the shader warm-up helper)
// stops itself, as SIGSTOP stops it, right after it first takes an exclusive
// flock: that is the GL's shader cache database locking its files to read or
// write an entry. Every other process of that cache then waits at the lock
// for as long as the helper stays stopped. Other processes run unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool is_the_chosen_process() {
  const char* argument = std::getenv("MORVANE_STOP_IN_LOCK");
  if (argument == nullptr || *argument == '\0') return false;
  char line[4096];
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = read(fd, line, sizeof line - 1);
  close(fd);
  if (n <= 0) return false;
  line[n] = '\0';
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(line + at)) + 1) {
    if (std::strcmp(line + at, argument) == 0) return true;
  }
  return false;
}

const bool chosen = is_the_chosen_process();
bool stopped_once = false;

}  // namespace

extern "C" int flock(int fd, int operation) {
  using Flock = int (*)(int, int);
  static const auto real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
  const int result = real(fd, operation);
  if (result == 0 && chosen && (operation & LOCK_EX) != 0 &&
      !__atomic_exchange_n(&stopped_once, true, __ATOMIC_SEQ_CST)) {
    kill(getpid(), SIGSTOP);
  }
  return result;
}
