#include "tools/capture/ffmpeg_pipe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "tools/capture/file_name.h"
#include "tools/capture/stoppable_io.h"

extern char** environ;

namespace {

// Time ffmpeg is given to go on its own when stopped, before it is killed:
// one blocked opening a FIFO nobody reads never acts on SIGTERM.
constexpr int ffmpeg_grace_ms = 500;

// The sound track's thread: the whole track, a piece at a time, then the end
// of the stream (the descriptor closed) so ffmpeg knows the track is over.
void feed_audio(int fd, uint64_t frames, const AudioFill& fill, int stop_fd,
                std::atomic<bool>& complete) {
  constexpr uint64_t piece_frames = 8192;
  int16_t piece[piece_frames * 2];
  while (frames > 0) {
    const uint64_t n = std::min(frames, piece_frames);
    if (!fill(piece, n) || !write_all_unless_woken(fd, piece, n * 2 * sizeof(int16_t), stop_fd)) {
      break;  // EPIPE: ffmpeg stopped; its exit status tells why
    }
    frames -= n;
  }
  complete = frames == 0;
  close(fd);
}

}  // namespace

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
    struct stat info {};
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
  std::vector<std::string> args = {
      settings.ffmpeg,
      "-hide_banner",
      "-nostdin",
      "-loglevel",
      "error",
      // A failed write of the file's end (a full disk) is a failure: without
      // this, ffmpeg says so and still exits with 0, its file unplayable.
      "-xerror",
      "-y",
      // Input 0: the frames, as we render them.
      "-f",
      "rawvideo",
      "-pix_fmt",
      "rgb24",
      "-video_size",
      size,
      "-framerate",
      std::to_string(settings.fps),
      "-i",
      "pipe:0",
      // Input 1: the sound track, cut to the same stretch of the show.
      "-f",
      "s16le",
      "-ar",
      std::to_string(settings.sample_rate),
      "-ac",
      "2",
      "-i",
      "pipe:" + std::to_string(encoder_audio_fd),
      "-map",
      "0:v:0",
      "-map",
      "1:a:0",
      "-c:v",
      "libx264",
      "-preset",
      "medium",
      "-crf",
      "18",
      "-pix_fmt",
      "yuv420p",
      "-c:a",
      "aac",
      "-b:a",
      "192k",
      // The index at the front, so players can start before the whole file is
      // there; into a FIFO, which cannot seek back to write it at all, an MP4
      // or MOV is sent in fragments that each carry their own.
      "-movflags",
      settings.streamed ? "+frag_keyframe+empty_moov+default_base_moof" : "+faststart",
  };
  // No extension to pick a container by ("clip", /dev/null, a FIFO named
  // "pipe"): Matroska, which also streams into what cannot seek. Said
  // outright, since ffmpeg would take the temporary name's leading dot
  // (".clip-XXXXXX") for an extension it knows no container for.
  if (!has_extension(settings.target)) args.insert(args.end(), {"-f", "matroska"});
  // Never a protocol ("take:1.mp4") nor an option ("-clip.mp4"): a file.
  args.push_back("file:" + settings.output);
  return args;
}

FfmpegPipe::~FfmpegPipe() { abort(); }

bool FfmpegPipe::start(const EncoderSettings& settings, uint64_t audio_frames, AudioFill fill,
                       int stop_fd, std::string& error) {
  int video[2];
  int audio[2];
  if (pipe2(video, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(audio, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
    close(video[0]);
    close(video[1]);
    return false;
  }
  const std::vector<std::string> args = encoder_arguments(settings);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, video[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, audio[0], encoder_audio_fd);
  pid_t pid = -1;
  const int rc =
      posix_spawn(&pid, settings.ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(video[0]);
  close(audio[0]);
  if (rc != 0) {
    close(video[1]);
    close(audio[1]);
    error = "cannot start " + settings.ffmpeg + ": " + std::strerror(rc);
    return false;
  }
  pipe_fd_ = video[1];
  pid_ = pid;
  stop_fd_ = stop_fd;
  audio_complete_ = false;
  try {
    audio_thread_ =
        std::thread(feed_audio, audio[1], audio_frames, std::move(fill), stop_fd,
                    std::ref(audio_complete_));
  } catch (const std::system_error& e) {
    close(audio[1]);
    abort();
    error = std::string("cannot start the sound track's thread: ") + e.what();
    return false;
  }
  return true;
}

bool FfmpegPipe::write_frame(const uint8_t* rgb, size_t bytes) {
  // EPIPE: ffmpeg stopped; its exit status tells why.
  return pipe_fd_ >= 0 && write_all_unless_woken(pipe_fd_, rgb, bytes, stop_fd_);
}

bool FfmpegPipe::wait_for_ffmpeg(std::string& error) {
  int status = 0;
  const int failure = wait_child_unless_woken(pid_, status, stop_fd_);
  if (failure == EINTR) {
    error = "stopped while ffmpeg was finishing";  // it is still there: abort() ends it
    return false;
  }
  if (failure != 0) {
    error = std::string("lost track of ffmpeg: ") + std::strerror(failure);
    pid_ = -1;
    return false;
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

bool FfmpegPipe::finish(std::string& error) {
  if (pipe_fd_ >= 0) {
    close(pipe_fd_);
    pipe_fd_ = -1;
  }
  if (pid_ < 0) {
    error = "ffmpeg was not started";
    return false;
  }
  const bool encoded = wait_for_ffmpeg(error);
  if (pid_ > 0) return false;  // stopped: abort() ends ffmpeg and the thread
  // ffmpeg has gone: a write still waiting on its pipe fails now.
  if (audio_thread_.joinable()) audio_thread_.join();
  if (encoded && !audio_complete_) {
    error = "the sound track did not reach ffmpeg whole";
    return false;
  }
  return encoded;
}

void FfmpegPipe::abort() {
  if (pipe_fd_ >= 0) {
    close(pipe_fd_);
    pipe_fd_ = -1;
  }
  if (pid_ > 0) {
    end_child(pid_, ffmpeg_grace_ms);
    pid_ = -1;
  }
  if (audio_thread_.joinable()) audio_thread_.join();
}
