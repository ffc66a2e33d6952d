#pragma once
// The video encoder: an ffmpeg process that takes raw RGB frames on its
// standard input and the sound track from a WAV file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The full path of `program` in the directories of $PATH, or "" when none has it.
std::string find_on_path(const std::string& program);

struct EncoderSettings {
  std::string ffmpeg;  // full path of the ffmpeg program
  int width = 0;
  int height = 0;
  uint32_t fps = 60;
  std::string audio_wav;
  std::string output;
};

// ffmpeg's command line for these settings: rgb24 frames, top row first, at
// `fps`; H.264 (yuv420p) and AAC, in the container the output's name asks for.
std::vector<std::string> encoder_arguments(const EncoderSettings& settings);

class FfmpegPipe {
 public:
  ~FfmpegPipe();
  // Starts ffmpeg. False with `error` set when it cannot be started.
  bool start(const EncoderSettings& settings, std::string& error);
  // One frame: width * height * 3 bytes. False once ffmpeg has stopped reading.
  bool write_frame(const uint8_t* rgb, size_t bytes);
  // Closes the frame pipe and waits for ffmpeg. False with `error` set unless
  // it ended with exit code 0.
  bool finish(std::string& error);
  // Stops ffmpeg without waiting for a finished file (interrupted capture).
  void abort();

 private:
  int pipe_fd_ = -1;
  int pid_ = -1;
};
