// A capture that waits on its output (a FIFO nobody reads: the capture, or
// its ffmpeg, waits for a reader or for room) still ends on one SIGTERM or
// Ctrl-C, soon, with its exit code, and leaves nothing behind: no file, and no
// process of its own, ffmpeg included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/capture/capture_program_support.h"

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

// The process's CPU time so far, all its threads, in clock ticks.
long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return -1;
  std::istringstream fields(text.substr(end_of_name + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {  // field 3 is the state
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// Waits until `pid` has done its work and sits waiting: its CPU time unchanged
// for half a second. False when it ended instead, or never came to rest.
bool wait_until_idle(pid_t pid) {
  const auto give_up = steady::now() + std::chrono::seconds(60);
  long last = -2;
  auto still_since = steady::now();
  int status = 0;
  while (steady::now() < give_up) {
    if (waitpid(pid, &status, WNOHANG) != 0) return false;
    const long now = cpu_ticks(pid);
    if (now != last) {
      last = now;
      still_since = steady::now();
    } else if (steady::now() - still_since > std::chrono::milliseconds(500)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// How many processes the capture left: each comes here when the capture ends
// (this process is made a subreaper), also one that ended later or that the
// capture never waited for; those still running are ended.
int reap_leftovers() {
  int left = 0;
  int status = 0;
  for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) != 0;) {
    if (pid < 0) return left;  // none at all
    ++left;
  }
  std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
  for (pid_t child; children >> child;) kill(child, SIGKILL);
  while (waitpid(-1, &status, 0) > 0) ++left;
  return left;
}

TEST(CaptureStop, OneSignalEndsACaptureIntoAFifoNobodyReads) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int signal_number;
    bool to_group;  // as a terminal's Ctrl-C: ffmpeg gets it too
    int status;
  } cases[] = {
      {"a video, SIGTERM", {"--to", "30"}, SIGTERM, false, 143},
      {"a video, Ctrl-C", {"--to", "30"}, SIGINT, true, 130},
      {"one frame, SIGTERM", {"--frame", "0.5"}, SIGTERM, false, 143},
      {"one frame, SIGINT", {"--frame", "0.5"}, SIGINT, false, 130},
  };
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0) << std::strerror(errno);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = scratch_dir("stop_fifo");
    const std::string work = dir + "/work";
    fs::create_directories(work);
    const std::string fifo = work + "/stream";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    std::vector<std::string> args = {CAPTURE_BINARY, "--fps", "10", "--size", "32x24", "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--output", fifo});
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      const int err = open((dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0 || chdir(work.c_str()) != 0) _exit(120);
      dup2(err, STDERR_FILENO);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(CAPTURE_BINARY, argv.data());
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    setpgid(pid, pid);
    ASSERT_TRUE(wait_until_idle(pid)) << "the capture never came to wait on its output: "
                                      << read_text(dir + "/stderr");
    const auto sent = steady::now();
    kill(c.to_group ? -pid : pid, c.signal_number);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
           steady::now() - sent < std::chrono::seconds(5)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double took = std::chrono::duration<double>(steady::now() - sent).count();
    if (done == 0) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "still running 5 s after the signal";
    } else {
      EXPECT_LE(took, 2.0) << "the signal took this long to end it";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status)
          << "wait status " << status << "; " << read_text(dir + "/stderr");
    }
    EXPECT_EQ(reap_leftovers(), 0) << "processes of the capture outlived it";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(work)) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"stream"}) << "left behind beside the FIFO";
    struct stat info {};
    EXPECT_TRUE(lstat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the FIFO is gone";
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
