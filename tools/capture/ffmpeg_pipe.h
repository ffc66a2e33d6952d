#pragma once
// The video encoder: an ffmpeg process that takes raw RGB frames on its
// standard input and the sound track as raw PCM on a second pipe, fed a piece
// at a time by a thread of its own, so that neither side ever waits for the
// other and a track of any length needs no memory and no file of its own.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The full path of `program` in the directories of $PATH, or "" when none has it.
std::string find_on_path(const std::string& program);

// The descriptor ffmpeg reads the sound track from ("pipe:3").
constexpr int encoder_audio_fd = 3;

struct EncoderSettings {
  std::string ffmpeg;  // full path of the ffmpeg program
  int width = 0;
  int height = 0;
  uint32_t fps = 60;
  uint32_t sample_rate = 44100;  // of the 16-bit stereo sound track
  std::string output;            // the file ffmpeg writes (a temporary name)
  std::string target;            // the name the user gave, whose extension picks the container
  bool streamed = false;         // the output cannot seek (a FIFO, a socket)
};

// ffmpeg's command line for these settings: rgb24 frames, top row first, at
// `fps`, and 16-bit stereo PCM; H.264 (yuv420p) and AAC, in the container the
// target's extension asks for, Matroska when it has none (whatever the
// temporary name written looks like to ffmpeg). The output is named
// as a plain file whatever its name looks like ("take:1.mp4", "-clip.mp4"),
// and a failure to write any of it, its end included, fails ffmpeg.
std::vector<std::string> encoder_arguments(const EncoderSettings& settings);

// Fills `out` with the next `count` stereo frames of the sound track
// (interleaved); false to give up (the capture stops).
using AudioFill = std::function<bool(int16_t* out, uint64_t count)>;

class FfmpegPipe {
 public:
  FfmpegPipe() = default;
  FfmpegPipe(const FfmpegPipe&) = delete;
  FfmpegPipe& operator=(const FfmpegPipe&) = delete;
  ~FfmpegPipe();
  // Starts ffmpeg, and the thread that feeds it `audio_frames` frames from
  // `fill`. Every wait for ffmpeg gives up once `stop_fd` is readable (see
  // stop_signals.h; -1: none does). False with `error` set when it cannot be
  // started.
  bool start(const EncoderSettings& settings, uint64_t audio_frames, AudioFill fill, int stop_fd,
             std::string& error);
  // One frame: width * height * 3 bytes. False once ffmpeg has stopped reading,
  // or when stopped while waiting for it to read.
  bool write_frame(const uint8_t* rgb, size_t bytes);
  // Closes the frame pipe and waits for ffmpeg and the sound track's thread.
  // False with `error` set unless ffmpeg ended with exit code 0 and took the
  // whole sound track; also when stopped while waiting (ffmpeg is still there
  // then, for abort() to end).
  bool finish(std::string& error);
  // Stops ffmpeg without waiting for a finished file (interrupted capture):
  // SIGTERM, then SIGKILL when it does not go at once. No process is left.
  void abort();

 private:
  bool wait_for_ffmpeg(std::string& error);

  int pipe_fd_ = -1;
  int pid_ = -1;
  int stop_fd_ = -1;
  std::thread audio_thread_;
  std::atomic<bool> audio_complete_{false};
};
