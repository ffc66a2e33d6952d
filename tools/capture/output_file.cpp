#include "tools/capture/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A temporary name must fit in a directory entry with its 8 added characters.
constexpr size_t max_kept_stem = 200;

// The mode a newly created file gets here (0666 less the umask): mkstemp
// makes 0600 files, which would leave a finished video readable by nobody else.
mode_t new_file_mode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

bool OutputFile::create(const std::string& target, std::string& error) {
  discard();
  target_ = target;
  // A link is followed: the file it names is what the user means to replace,
  // and the link stays a link.
  struct stat info {};
  if (lstat(target_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(target_.c_str(), resolved) != nullptr) target_ = resolved;
  }
  mode_t mode = new_file_mode();
  if (stat(target_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = "cannot write " + target + ": " + std::strerror(EISDIR);
      return false;
    }
    // A file the user may not write stays as it is, as it would under a shell's '>'.
    if (access(target_.c_str(), W_OK) != 0) {
      error = "cannot write " + target + ": " + std::strerror(errno);
      return false;
    }
    mode = info.st_mode & 07777;
  }
  const size_t slash = target_.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = target_.rfind('.');
  if (dot == std::string::npos || dot <= name) dot = target_.size();  // no extension
  const size_t stem = dot - name < max_kept_stem ? dot - name : max_kept_stem;
  temp_.assign(target_, 0, name);
  temp_ += '.';
  temp_.append(target_, name, stem);
  temp_ += "-XXXXXX";
  temp_.append(target_, dot, std::string::npos);
  const int fd = mkstemps(temp_.data(), static_cast<int>(target_.size() - dot));
  if (fd < 0) {
    const int saved = errno;
    temp_.clear();
    error = "cannot write " + target + ": " + std::strerror(saved);
    return false;
  }
  fchmod(fd, mode);
  close(fd);
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (temp_.empty()) {
    error = "nothing was written for " + target_;
    return false;
  }
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    error = "cannot write " + target_ + ": " + std::strerror(errno);
    discard();
    return false;
  }
  temp_.clear();
  return true;
}

void OutputFile::discard() {
  if (temp_.empty()) return;
  unlink(temp_.c_str());
  temp_.clear();
}
