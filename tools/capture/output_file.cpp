#include "tools/capture/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tools/capture/file_name.h"

namespace {

// A temporary name must fit in a directory entry with its 8 added characters.
constexpr size_t max_kept_stem = 200;
// As many links in a row as the kernel follows before it says ELOOP.
constexpr int max_links = 40;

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

// The name at the end of a chain of links whose last file is not there yet,
// each link read relative to its own directory. 0, or ELOOP (a loop, or a
// chain too long) or readlink's errno.
int end_of_links(const std::string& link, std::string& end) {
  end = link;
  char text[PATH_MAX];
  for (int hops = 0; hops < max_links; ++hops) {
    struct stat info {};
    if (lstat(end.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    const ssize_t n = readlink(end.c_str(), text, sizeof text - 1);
    if (n < 0) return errno;
    text[n] = '\0';
    const size_t slash = end.rfind('/');
    if (text[0] == '/' || slash == std::string::npos) {
      end.assign(text, static_cast<size_t>(n));
    } else {
      end.resize(slash + 1);
      end.append(text, static_cast<size_t>(n));
    }
  }
  return ELOOP;
}

// Makes what was written to the file at `path` durable before it replaces a
// file the user had, so that a crash just after the rename cannot leave an
// empty file in its place; a disk that is full or failing may say so only
// here, after every write() succeeded.
int sync_file(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return result;
}

}  // namespace

bool OutputFile::create(const std::string& target, std::string& error) {
  discard();
  target_ = target;
  in_place_ = false;
  replaces_ = false;
  streamed_ = false;
  const auto fail_with = [&](int error_number) {
    error = "cannot write " + target + ": " + std::strerror(error_number);
    return false;
  };
  mode_t mode = new_file_mode();
  struct stat info {};
  if (stat(target_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return fail_with(EISDIR);
    // A file the user may not write stays as it is, as it would under a shell's '>'.
    if (access(target_.c_str(), W_OK) != 0) return fail_with(errno);
    if (!S_ISREG(info.st_mode)) {
      // Renaming over a FIFO or a device would put a plain file in its place
      // (as root, over /dev/null): it takes the bytes itself. Named as given,
      // since a link such as /dev/stdout may lead to no name (a pipe).
      in_place_ = true;
      streamed_ = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
      return true;
    }
    // A link is followed: the file it names is what the user means to
    // replace, and the link stays a link.
    char resolved[PATH_MAX];
    if (lstat(target_.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        realpath(target.c_str(), resolved) != nullptr) {
      target_ = resolved;
    }
    if (stat(target_.c_str(), &info) == 0) {
      mode = info.st_mode & 07777;
      replaces_ = true;
    }
  } else if (errno != ENOENT) {
    return fail_with(errno);  // a loop of links, a file where a folder should be
  } else if (lstat(target_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    // A link to a file not made yet: that file is made, through a temporary
    // file beside it.
    if (const int loop = end_of_links(target, target_); loop != 0) return fail_with(loop);
  }
  const size_t slash = target_.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  // The extension stays last, for programs that pick a format by it.
  const size_t dot = extension_at(target_);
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
    return fail_with(saved);
  }
  fchmod(fd, mode);
  close(fd);
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (in_place_) return true;  // the bytes are where they belong already
  if (temp_.empty()) {
    error = "nothing was written for " + target_;
    return false;
  }
  // Only then: a PNG sequence's thousands of new frames would each wait for the disk.
  int failure = replaces_ ? sync_file(temp_.c_str()) : 0;
  if (failure == 0 && rename(temp_.c_str(), target_.c_str()) != 0) failure = errno;
  if (failure != 0) {
    error = "cannot write " + target_ + ": " + std::strerror(failure);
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
