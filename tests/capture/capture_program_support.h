#pragma once
// What the capture program's tests share: running a command and reading back
// what it wrote.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

// `s` in single quotes for the shell.
std::string quote(const std::string& s);
std::string read_text(const std::string& path);
// A fresh, empty directory for one test.
std::string scratch_dir(const std::string& name);
// Runs a command line through the shell in `dir` (its output lands in
// dir/stdout.txt and dir/stderr.txt); `path` replaces PATH when not empty.
CommandResult run_command(const std::vector<std::string>& args, const std::string& dir,
                          const std::string& path = "");
// The capture program with `args`, run in `dir`.
CommandResult capture(std::vector<std::string> args, const std::string& dir,
                      const std::string& path = "");
// key=value lines of one ffprobe stream of `file`.
std::map<std::string, std::string> probe_stream(const std::string& file, const std::string& which,
                                                const std::string& dir);
bool read_png_rgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);
