/*
 * Helpers for the capture program's tests. scratch_dir gives each test an empty directory, and
 * run_command runs a quoted command line through the shell there, sending its output to stdout.txt
 * and stderr.txt and reading both back with the exit status. capture runs the program under test
 * this way. probe_stream turns ffprobe's key=value output into a map, and read_png_rgb loads a PNG
 * as packed 8-bit RGB through libpng's simplified API.
 */
#include "tests/capture/capture_program_support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

std::string quote(const std::string& s) {
  std::string q = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens, so it's becomes
  // 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string scratch_dir(const std::string& name) {
  const std::string dir = testing::TempDir() + "capture_program_test_" + name;
  // Clearing first keeps files from an earlier run out of this test's checks.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

CommandResult run_command(const std::vector<std::string>& args, const std::string& dir,
                          const std::string& path) {
  // Run from the test's own directory, where default outputs would land.
  std::string cmd = "cd " + quote(dir) + " && ";
  // env changes PATH only for this command, which lets a test hide ffmpeg from the capture
  // program.
  if (!path.empty()) cmd += "/usr/bin/env PATH=" + quote(path) + " ";
  for (const std::string& a : args) cmd += quote(a) + " ";
  cmd += ">" + quote(dir + "/stdout.txt") + " 2>" + quote(dir + "/stderr.txt");
  CommandResult r;
  const int raw = std::system(cmd.c_str());
  // A child ended by a signal reports -1 instead of an exit code.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_text(dir + "/stdout.txt");
  r.err = read_text(dir + "/stderr.txt");
  return r;
}

CommandResult capture(std::vector<std::string> args, const std::string& dir,
                      const std::string& path) {
  args.insert(args.begin(), CAPTURE_BINARY);
  return run_command(args, dir, path);
}

std::map<std::string, std::string> probe_stream(const std::string& file, const std::string& which,
                                                const std::string& dir) {
  const CommandResult r = run_command(
      {"ffprobe", "-v", "error", "-select_streams", which, "-count_frames", "-show_entries",
       "stream=codec_name,width,height,nb_read_frames,duration,sample_rate,"
       "channels,r_frame_rate",
       "-of", "default=noprint_wrappers=1", file},
      dir);
  std::map<std::string, std::string> fields;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    // Lines without '=' are skipped, and a repeated key keeps its last value.
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

bool read_png_rgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  // The format is set after begin_read so libpng converts to 3 bytes a pixel; an 8x6 image takes
  // 144 bytes, and stride 0 packs the rows.
  image.format = PNG_FORMAT_RGB;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}
