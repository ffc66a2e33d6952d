#pragma once
// Writing and waiting that give up when a descriptor becomes readable (the
// stop signals' wake descriptor, see stop_signals.h), however long the other
// side takes: a FIFO nobody reads, an ffmpeg that stopped reading. A wake_fd
// of -1 waits as long as it takes.
#include <sys/types.h>

#include <cstddef>

// Writes all `bytes` to `fd`, which it makes non-blocking, waiting for room
// as long as needed. False with errno set when a write fails (EPIPE: the
// reader went away) or, with errno EINTR, when `wake_fd` became readable first.
bool write_all_unless_woken(int fd, const void* data, size_t bytes, int wake_fd);

// Opens `path` for writing (O_CLOEXEC); a FIFO without a reader yet is waited
// for without blocking. The descriptor, or -1 with errno set (EINTR when
// `wake_fd` became readable first).
int open_for_writing_unless_woken(const char* path, int wake_fd);

// Waits for the child `pid` to end and gives its wait status. 0 when it
// ended; EINTR, with the child still there, when `wake_fd` became readable
// first; waitpid's errno when it cannot be waited for.
int wait_child_unless_woken(pid_t pid, int& status, int wake_fd);

// Ends the child `pid`: SIGTERM, then SIGKILL when it has not ended within
// `grace_ms` (a program blocked opening a FIFO may never act on SIGTERM).
// Waits for it, so that no process is left behind.
void end_child(pid_t pid, int grace_ms);
