#pragma once
// A file written under a temporary name beside its target and renamed over the
// target only once it is complete. A failed or stopped capture so leaves the
// target as it was (a file the user had there stays whole) and no half-written
// file anywhere: the temporary file goes with this object unless committed.
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { discard(); }

  // Makes an empty temporary file in the target's directory, named
  // ".NAME-XXXXXX.EXT" after the target "NAME.EXT": hidden, and with the
  // target's extension for programs that pick a format by it. False with
  // `error` set when the target cannot be written (a missing directory, a
  // directory in its place, no permission). An object may be reused for one
  // file after another; the strings keep their room.
  bool create(const std::string& target, std::string& error);
  // Where the writer writes: the temporary file.
  const std::string& path() const { return temp_; }
  // Renames the finished temporary file over the target.
  bool commit(std::string& error);
  // Removes the temporary file (nothing when there is none).
  void discard();

 private:
  std::string target_;
  std::string temp_;
};
