#pragma once
// A file written under a temporary name beside its target and renamed over the
// target only once it is complete. A failed or stopped capture so leaves the
// target as it was (a file the user had there stays whole) and no half-written
// file anywhere: the temporary file goes with this object unless committed.
//
// What the target names decides where the writing goes:
// - a regular file, or nothing yet: a temporary file beside it, renamed over it;
// - a symbolic link, also one whose file is not there yet: the file at the end
//   of the link, written the same way; the link stays a link;
// - anything else that is not a directory (a FIFO, a terminal, /dev/null, a
//   device): written in place, as a shell's '>' would; it is never replaced by
//   a regular file, and a failed capture leaves in it what reached it.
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
  // directory in its place, no permission, a loop of links). An object may be
  // reused for one file after another; the strings keep their room.
  bool create(const std::string& target, std::string& error);
  // Where the writer writes: the temporary file, or the target itself when
  // it is written in place.
  const std::string& path() const { return in_place_ ? target_ : temp_; }
  // The file the writing is for: the target, or the file at the end of its links.
  const std::string& target() const { return target_; }
  // True when the target is written in place (see above).
  bool in_place() const { return in_place_; }
  // True when the target is written in place and cannot seek (a FIFO, a socket).
  bool streamed() const { return streamed_; }
  // Renames the finished temporary file over the target; when that replaces a
  // file, the new one is first put on the disk for good, and an error the disk
  // reports only then (a full disk, a quota) fails it, the old file kept.
  bool commit(std::string& error);
  // Removes the temporary file (nothing when there is none).
  void discard();

 private:
  std::string target_;
  std::string temp_;
  bool in_place_ = false;
  bool replaces_ = false;  // a regular file is at the target
  bool streamed_ = false;
};
