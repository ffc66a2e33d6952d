#include "tools/capture/stoppable_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

namespace {

// How often a writer looks for a FIFO's reader, and for a child's end while
// it is given time to go.
constexpr int reader_poll_ms = 20;
constexpr int child_poll_ms = 10;

// Waits up to `timeout_ms` (-1: no limit) for `events` on `fd`; false when
// `wake_fd` became readable first. `fd` may be -1 (nothing but the wait).
bool wait_unless_woken(int fd, short events, int wake_fd, int timeout_ms) {
  pollfd fds[2] = {{fd, events, 0}, {wake_fd, POLLIN, 0}};
  while (poll(fds, 2, timeout_ms) < 0) {
    if (errno != EINTR) return true;  // the caller's next call says what is wrong
  }
  return (fds[1].revents & POLLIN) == 0;
}

bool woken(int wake_fd) {
  return wake_fd >= 0 && !wait_unless_woken(-1, 0, wake_fd, 0);
}

}  // namespace

bool write_all_unless_woken(int fd, const void* data, size_t bytes, int wake_fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    if (woken(wake_fd)) {
      errno = EINTR;
      return false;
    }
    const ssize_t n = write(fd, p, bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return false;
      // POLLERR when the reader is gone: the next write says EPIPE.
      if (!wait_unless_woken(fd, POLLOUT, wake_fd, -1)) {
        errno = EINTR;
        return false;
      }
      continue;
    }
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

int open_for_writing_unless_woken(const char* path, int wake_fd) {
  for (;;) {
    // Non-blocking: a FIFO without a reader says ENXIO instead of waiting for one.
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      // Back to blocking: the writer decides how it waits.
      const int flags = fcntl(fd, F_GETFL);
      if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO && errno != EINTR) return -1;
    if (!wait_unless_woken(-1, 0, wake_fd, reader_poll_ms)) {
      errno = EINTR;
      return -1;
    }
  }
}

int wait_child_unless_woken(pid_t pid, int& status, int wake_fd) {
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return 0;
    if (done < 0 && errno != EINTR) return errno;
    if (!wait_unless_woken(-1, 0, wake_fd, child_poll_ms)) return EINTR;
  }
}

void end_child(pid_t pid, int grace_ms) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int waited = 0; waited < grace_ms; waited += child_poll_ms) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    usleep(child_poll_ms * 1000);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}
