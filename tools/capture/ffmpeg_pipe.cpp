#include "tools/capture/ffmpeg_pipe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

std::string find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string dirs = path;
  size_t begin = 0;
  while (begin <= dirs.size()) {
    size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry means the current directory.
    const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
    const std::string candidate = dir + "/" + program;
    struct stat info{};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    begin = end + 1;
  }
  return {};
}

std::vector<std::string> encoder_arguments(const EncoderSettings& settings) {
  const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
  return {
      settings.ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
      // Input 0: the frames, as we render them.
      "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size,
      "-framerate", std::to_string(settings.fps), "-i", "pipe:0",
      // Input 1: the sound track, cut to the same stretch of the show.
      "-i", settings.audio_wav,
      "-map", "0:v:0", "-map", "1:a:0",
      "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
      "-c:a", "aac", "-b:a", "192k",
      // The index at the front, so players can start before the whole file is there.
      "-movflags", "+faststart",
      settings.output,
  };
}

FfmpegPipe::~FfmpegPipe() { abort(); }

bool FfmpegPipe::start(const EncoderSettings& settings, std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
    return false;
  }
  const std::vector<std::string> args = encoder_arguments(settings);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, settings.ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    error = "cannot start " + settings.ffmpeg + ": " + std::strerror(rc);
    return false;
  }
  pipe_fd_ = fds[1];
  pid_ = pid;
  return true;
}

bool FfmpegPipe::write_frame(const uint8_t* rgb, size_t bytes) {
  if (pipe_fd_ < 0) return false;
  while (bytes > 0) {
    const ssize_t n = write(pipe_fd_, rgb, bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;  // EPIPE: ffmpeg stopped; finish() tells why
    }
    rgb += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

bool FfmpegPipe::finish(std::string& error) {
  if (pipe_fd_ >= 0) {
    close(pipe_fd_);
    pipe_fd_ = -1;
  }
  if (pid_ < 0) {
    error = "ffmpeg was not started";
    return false;
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("lost track of ffmpeg: ") + std::strerror(errno);
      pid_ = -1;
      return false;
    }
  }
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (WIFEXITED(status)) {
    error = "ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status)) +
            " (its messages are above)";
  } else {
    error = "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return false;
}

void FfmpegPipe::abort() {
  if (pipe_fd_ >= 0) {
    close(pipe_fd_);
    pipe_fd_ = -1;
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
}
