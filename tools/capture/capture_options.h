#pragma once
// The capture program's command line.
#include <cstdint>
#include <string>

enum class CaptureMode {
  video,         // H.264 and AAC through ffmpeg into one file
  png_sequence,  // one PNG per frame and a WAV of the music, in a directory
  single_frame,  // one PNG of the show at one moment
};

struct CaptureOptions {
  CaptureMode mode = CaptureMode::video;
  int width = 1024;
  int height = 768;
  uint32_t fps = 60;
  uint32_t from_ms = 0;
  // The credits come to rest 170.28 s into the show; a few seconds more show them still.
  uint32_t to_ms = 175000;
  uint32_t frame_ms = 0;  // single_frame only
  std::string output;     // video file or PNG file; empty before defaults are applied
  std::string png_dir;    // png_sequence only
  bool quiet = false;
  bool replace = false;  // png_sequence only: old frames and WAV in png_dir go first
};

enum class ParseOutcome { run, help, version, error };

// Reads argv[1..argc-1]. On `error` the message in `error` says what is wrong
// (without the program name). Defaults are applied to `options` on `run`.
ParseOutcome parse_capture_options(int argc, const char* const* argv, CaptureOptions& options,
                                   std::string& error);

// Times on the command line: seconds ("90", "90.25") or minutes and seconds
// ("1:30", "1:30.25"). False for anything else, negatives and times past a day.
bool parse_time_ms(const std::string& text, uint32_t& ms);

const char* capture_usage();

constexpr int max_capture_fps = 240;
constexpr int max_capture_side = 8192;
constexpr uint32_t max_capture_ms = 24u * 3600u * 1000u;
