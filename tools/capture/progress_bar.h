#pragma once
// The capture's progress on stderr: a bar, frames done, speed and time left.
// On a terminal it redraws one line; into a file or pipe it writes a line
// every tenth of the way, so logs stay short.
#include <chrono>
#include <cstdint>
#include <cstdio>

class ProgressBar {
 public:
  // `total` frames to render, of which the first `catch_up` are drawn only to
  // bring the show's state up to the first frame written.
  ProgressBar(uint64_t total, uint64_t catch_up, bool quiet, std::FILE* out = stderr);
  void update(uint64_t done);
  void finish();

 private:
  void draw(uint64_t done, bool final_line);

  uint64_t total_;
  uint64_t catch_up_;
  bool quiet_;
  bool terminal_;
  std::FILE* out_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
  int last_tenth_ = -1;
};

// "1:05" for 65 seconds, "1:01:05" past an hour.
void format_duration(double seconds, char* text, int size);
