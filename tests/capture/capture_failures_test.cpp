// Every way a capture can go wrong, in one table: the command, what happens
// to it while it runs (a signal, a memory limit, a disk that fills or cannot
// be written), the exit code, and the whole of what must be on disk
// afterwards. Files that were there before stay byte for byte unless the
// command asked to replace them, links stay links, device nodes stay device
// nodes, and no temporary file is left anywhere: not beside the target, not
// in the run's TMPDIR. The rows with a disk or a device of their own need
// root (CI's case) and are skipped with a note elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/capture/capture_program_support.h"

namespace {

namespace fs = std::filesystem;

enum class Stop {
  none,
  sigterm,  // kill PID, as a service manager or a user's kill does
  sighup,   // the terminal went away
  ctrl_c,   // SIGINT to the whole process group, ffmpeg included, as a terminal sends it
};

// What a file must be afterwards.
enum class Kind {
  kept,    // the bytes the user had there before
  video,   // a video ffprobe reads, with an H.264 stream
  png,     // a whole PNG
  wav,     // a whole WAV: its size is what its header says
  device,  // the device node the case made (see Case::devices), still that node
  link,    // the symbolic link the case made (see Case::links), still that link
};

// The folder the command runs in.
enum class Disk {
  roomy,      // a folder on the test's own disk
  full,       // a disk of 8 KiB of its own: 4 KiB left once the user's one file is there
  read_only,  // a disk of its own, read-only once the user's files are there
};

// Character devices of the kernel's memory driver, made in the folder under
// the case's names (so that no test ever writes at the machine's own /dev).
enum class Device { null, full };

struct Case {
  const char* name;
  std::vector<std::string> before;  // files the user has in the folder (contents made up)
  std::vector<std::string> args;    // the command; it runs in the folder
  Stop stop;
  // When the signal is sent: once this file exists and holds bytes. A name
  // starting with '*' stands for a new hidden file (a temporary one) whose
  // name ends with the rest; with '+' instead it must hold bytes too.
  std::string stop_when;
  rlim_t memory_limit;  // address space in bytes, 0 for none
  int status;
  std::map<std::string, Kind> after;  // everything in the folder afterwards...
  bool more_frames;                   // ...and, when set, any number of whole frame_*.png
  const char* message;                // part of what stderr says
  Disk disk = Disk::roomy;
  std::map<std::string, Device> devices = {};     // device nodes in the folder before
  std::map<std::string, std::string> links = {};  // symbolic links before: name, what it names
  bool under_nohup = false;                       // started with SIGHUP ignored
};

constexpr rlim_t megabytes = 1024 * 1024;
// Enough for a small capture and its ffmpeg (each gets the limit); a sound
// track held in memory for a long capture is far beyond it.
constexpr rlim_t small_memory = 1024 * megabytes;

const std::vector<std::string> tiny = {"--fps", "10", "--size", "32x24", "--quiet"};

std::vector<std::string> with_tiny(std::vector<std::string> args) {
  args.insert(args.end(), tiny.begin(), tiny.end());
  return args;
}

// One row a case, laid out as a table.
// clang-format off
std::vector<Case> cases() {
  return {
      {"an output ffmpeg knows no format for", {"notes.txt"},
       with_tiny({"--to", "0.5", "--output", "notes.txt"}), Stop::none, "", 0, 1,
       {{"notes.txt", Kind::kept}}, false, "notes.txt is as it was"},
      {"a name ffmpeg would take for a protocol", {"take:1.mp4"},
       with_tiny({"--to", "0.5", "--output", "take:1.mp4"}), Stop::none, "", 0, 0,
       {{"take:1.mp4", Kind::video}}, false, ""},
      {"a name ffmpeg would take for an option", {},
       with_tiny({"--to", "0.5", "--output", "-clip.mp4"}), Stop::none, "", 0, 0,
       {{"-clip.mp4", Kind::video}}, false, ""},
      {"SIGTERM while a video is written", {"show.mp4"},
       with_tiny({"--to", "1440:00", "--output", "show.mp4"}), Stop::sigterm, "+.mp4", 0, 143,
       {{"show.mp4", Kind::kept}}, false, "stopped by signal 15; show.mp4 is as it was"},
      {"Ctrl-C while a video is written", {"show.mp4"},
       with_tiny({"--to", "1440:00", "--output", "show.mp4"}), Stop::ctrl_c, "+.mp4", 0, 130,
       {{"show.mp4", Kind::kept}}, false, ""},
      {"SIGHUP while a video is written", {"show.mkv"},
       with_tiny({"--to", "1440:00", "--output", "show.mkv"}), Stop::sighup, "+.mkv", 0, 129,
       {{"show.mkv", Kind::kept}}, false, ""},
      {"SIGHUP to a capture started under nohup", {"show.mkv"},
       with_tiny({"--to", "30", "--output", "show.mkv"}), Stop::sighup, "+.mkv", 0, 0,
       {{"show.mkv", Kind::video}}, false, "", Disk::roomy, {}, {}, true},
      {"a day's video under a memory limit, stopped", {"show.mp4"},
       with_tiny({"--to", "1440:00", "--output", "show.mp4"}), Stop::sigterm, "+.mp4",
       small_memory, 143, {{"show.mp4", Kind::kept}}, false, ""},
      {"a picture too big for the memory limit", {"show.mp4"},
       {"--to", "1", "--fps", "1", "--size", "8192x8192", "--quiet", "--output", "show.mp4"}, Stop::none, "",
       small_memory, 1, {{"show.mp4", Kind::kept}}, false, "morvane-capture: "},
      {"a range that holds no frame", {"show.mp4"},
       {"--from", "0.001", "--to", "0.002", "--fps", "1", "--output", "show.mp4"}, Stop::none, "",
       0, 2, {{"show.mp4", Kind::kept}}, false, "no frame falls between"},
      {"a folder that holds frames", {"frames/frame_000000.png", "frames/frame_000007.png"},
       with_tiny({"--to", "0.2", "--png-sequence", "frames"}), Stop::none, "", 0, 1,
       {{"frames/frame_000000.png", Kind::kept}, {"frames/frame_000007.png", Kind::kept}}, false,
       "--replace"},
      {"a folder that holds a music.wav", {"frames/music.wav"},
       with_tiny({"--to", "0.2", "--png-sequence", "frames"}), Stop::none, "", 0, 1,
       {{"frames/music.wav", Kind::kept}}, false, "--replace"},
      {"--replace removes the old sequence first",
       {"frames/frame_000000.png", "frames/frame_000007.png", "frames/music.wav", "frames/notes.txt"},
       with_tiny({"--to", "0.2", "--png-sequence", "frames", "--replace"}), Stop::none, "", 0, 0,
       {{"frames/frame_000000.png", Kind::png},
        {"frames/frame_000001.png", Kind::png},
        {"frames/music.wav", Kind::wav},
        {"frames/notes.txt", Kind::kept}},
       false, ""},
      {"SIGTERM while a PNG sequence is written", {"frames/notes.txt"},
       {"--to", "60", "--fps", "120", "--size", "16x12", "--quiet", "--png-sequence", "frames"},
       Stop::sigterm, "frames/frame_000002.png", 0, 143,
       {{"frames/notes.txt", Kind::kept}, {"frames/music.wav", Kind::wav}}, true,
       "stopped by signal 15; the frames written so far stay"},
      {"SIGTERM while one frame is drawn", {"still.png"},
       {"--frame", "1440:00", "--fps", "1", "--size", "16x12", "--quiet", "--output", "still.png"},
       Stop::sigterm, "*.png", 0, 143, {{"still.png", Kind::kept}}, false, ""},
      {"an output in a missing folder", {"show.mp4"},
       with_tiny({"--to", "0.5", "--output", "missing/show.mp4"}), Stop::none, "", 0, 1,
       {{"show.mp4", Kind::kept}}, false, "missing/show.mp4"},
      {"an output that is a folder", {"show.mp4/notes.txt"},
       with_tiny({"--to", "0.5", "--output", "show.mp4"}), Stop::none, "", 0, 1,
       {{"show.mp4/notes.txt", Kind::kept}}, false, "Is a directory"},
      // The disk fills while ffmpeg writes the video's end (a video this short
      // reaches the disk only then).
      {"a full disk while the video's end is written", {"show.mp4"},
       with_tiny({"--to", "0.5", "--output", "show.mp4"}), Stop::none, "", 0, 1,
       {{"show.mp4", Kind::kept}}, false, "No space left on device", Disk::full},
      {"a full disk under one PNG", {"still.png"},
       {"--frame", "86.2", "--fps", "5", "--size", "96x72", "--quiet", "--output", "still.png"},
       Stop::none, "", 0, 1, {{"still.png", Kind::kept}}, false,
       "cannot write still.png: No space left on device", Disk::full},
      {"a PNG on a read-only disk", {"still.png"},
       {"--frame", "1", "--fps", "5", "--size", "16x12", "--quiet", "--output", "still.png"},
       Stop::none, "", 0, 1, {{"still.png", Kind::kept}}, false,
       "cannot write still.png: Read-only file system", Disk::read_only},
      // Devices and FIFOs take the bytes in place; nothing replaces them.
      {"the null device as the video, with no extension", {},
       with_tiny({"--to", "0.5", "--output", "null"}), Stop::none, "", 0, 0,
       {{"null", Kind::device}}, false, "", Disk::roomy, {{"null", Device::null}}},
      {"a device that is full as the video", {},
       with_tiny({"--to", "0.5", "--output", "full.mkv"}), Stop::none, "", 0, 1,
       {{"full.mkv", Kind::device}}, false, "No space left on device", Disk::roomy,
       {{"full.mkv", Device::full}}},
      {"the null device as the picture", {},
       {"--frame", "1", "--fps", "5", "--size", "16x12", "--quiet", "--output", "null"},
       Stop::none, "", 0, 0, {{"null", Kind::device}}, false, "", Disk::roomy,
       {{"null", Device::null}}},
      {"a device that is full as the picture", {},
       {"--frame", "1", "--fps", "5", "--size", "16x12", "--quiet", "--output", "full.png"},
       Stop::none, "", 0, 1, {{"full.png", Kind::device}}, false,
       "cannot write full.png: No space left on device", Disk::roomy,
       {{"full.png", Device::full}}},
      // A link stays a link; the file it names is written, made when missing.
      {"a link to a video", {"takes/show.mp4"},
       with_tiny({"--to", "0.5", "--output", "show.mp4"}), Stop::none, "", 0, 0,
       {{"show.mp4", Kind::link}, {"takes/show.mp4", Kind::video}}, false, "", Disk::roomy, {},
       {{"show.mp4", "takes/show.mp4"}}},
      {"a link to a video not made yet", {"takes/notes.txt"},
       with_tiny({"--to", "0.5", "--output", "show.mp4"}), Stop::none, "", 0, 0,
       {{"show.mp4", Kind::link}, {"takes/show.mp4", Kind::video}, {"takes/notes.txt", Kind::kept}},
       false, "", Disk::roomy, {}, {{"show.mp4", "takes/show.mp4"}}},
      {"a link to a link to a picture not made yet", {"stills/notes.txt"},
       {"--frame", "1", "--fps", "5", "--size", "16x12", "--quiet", "--output", "still.png"},
       Stop::none, "", 0, 0,
       {{"still.png", Kind::link}, {"stills/last.png", Kind::link}, {"stills/still.png", Kind::png},
        {"stills/notes.txt", Kind::kept}},
       false, "", Disk::roomy, {},
       {{"still.png", "stills/last.png"}, {"stills/last.png", "still.png"}}},
      {"a link in a loop", {},
       with_tiny({"--to", "0.5", "--output", "show.mp4"}), Stop::none, "", 0, 1,
       {{"show.mp4", Kind::link}, {"again.mp4", Kind::link}}, false,
       "cannot write show.mp4: Too many levels of symbolic links", Disk::roomy, {},
       {{"show.mp4", "again.mp4"}, {"again.mp4", "show.mp4"}}},
      // Any name means itself: a '%' is no pattern.
      {"a % in a video's name", {},
       with_tiny({"--to", "0.5", "--output", "take_%03d.mkv"}), Stop::none, "", 0, 0,
       {{"take_%03d.mkv", Kind::video}}, false, ""},
      {"a % in a picture's name", {"shot_%03d.png"},
       {"--frame", "1", "--fps", "5", "--size", "16x12", "--quiet", "--output", "shot_%03d.png"},
       Stop::none, "", 0, 0, {{"shot_%03d.png", Kind::png}}, false, ""},
      {"a picture's name for a video", {"shot_%03d.png"},
       with_tiny({"--to", "0.5", "--output", "shot_%03d.png"}), Stop::none, "", 0, 2,
       {{"shot_%03d.png", Kind::kept}}, false, "--frame T writes one PNG"},
  };
}
// clang-format on

std::string user_bytes(const std::string& name) { return "the user's own " + name + "\n"; }

// Is the file `pattern` (see Case::stop_when) there?
bool has_file(const std::string& dir, const std::string& pattern) {
  std::error_code ec;
  if (pattern[0] != '*' && pattern[0] != '+') {
    return fs::file_size(dir + "/" + pattern, ec) > 0 && !ec;
  }
  const std::string tail = pattern.substr(1);
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.' && name.size() > tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
        (pattern[0] == '*' || entry.file_size(ec) > 0)) {
      return true;
    }
  }
  return false;
}

// Runs the capture as a process of its own group (so a Ctrl-C can reach it
// and its ffmpeg together), with `tmp` as TMPDIR, under the case's memory
// limit; sends the case's signal once the capture is under way.
int run_case(const Case& c, const std::string& work, const std::string& tmp,
             const std::string& logs) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(work.c_str()) != 0) _exit(120);
    setenv("TMPDIR", tmp.c_str(), 1);
    if (c.under_nohup) signal(SIGHUP, SIG_IGN);
    if (c.memory_limit != 0) {
      const rlimit limit{c.memory_limit, c.memory_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(121);
    }
    const int out = open((logs + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((logs + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(122);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(CAPTURE_BINARY)};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(CAPTURE_BINARY, argv.data());
    _exit(127);
  }
  if (pid < 0) return -1;
  setpgid(pid, pid);
  using clock = std::chrono::steady_clock;
  int status = 0;
  if (c.stop != Stop::none) {
    const auto give_up = clock::now() + std::chrono::seconds(60);
    while (!has_file(work, c.stop_when) && clock::now() < give_up &&
           waitpid(pid, &status, WNOHANG) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(has_file(work, c.stop_when)) << "the capture never wrote " << c.stop_when;
    switch (c.stop) {
      case Stop::sigterm:
        kill(pid, SIGTERM);
        break;
      case Stop::sighup:
        kill(pid, SIGHUP);
        break;
      case Stop::ctrl_c:
        kill(-pid, SIGINT);
        break;
      case Stop::none:
        break;
    }
  }
  const auto give_up = clock::now() + std::chrono::seconds(120);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the capture did not end";
    return -1;
  }
  if (WIFSIGNALED(status))
    return 1000 + WTERMSIG(status);  // a crash, told apart from any exit code
  return WEXITSTATUS(status);
}

bool is_frame_name(const std::string& name) {
  return name.size() == 23 && name.rfind("frames/frame_", 0) == 0 &&
         name.find_first_not_of("0123456789", 13) == 19 && name.substr(19) == ".png";
}

bool is_whole_wav(const std::string& path) {
  const std::string bytes = read_text(path);
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return false;
  }
  const auto u8 = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  const uint32_t data = u8(40) | u8(41) << 8 | u8(42) << 16 | u8(43) << 24;
  return bytes.size() == 44u + data;
}

dev_t device_number(Device device) {
  return device == Device::null ? makedev(1, 3) : makedev(1, 7);
}

void check_file(const Case& c, const std::string& work, const std::string& name, Kind kind) {
  const std::string path = work + "/" + name;
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  struct stat info {};
  std::error_code ec;
  switch (kind) {
    case Kind::device:
      EXPECT_TRUE(lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
                  info.st_rdev == device_number(c.devices.at(name)))
          << name << " is no longer the device it was";
      break;
    case Kind::link:
      EXPECT_TRUE(fs::is_symlink(path, ec)) << name << " is no longer a link";
      EXPECT_EQ(fs::read_symlink(path, ec).string(), c.links.at(name)) << name;
      break;
    case Kind::kept:
      EXPECT_EQ(read_text(path), user_bytes(name)) << name << " was changed";
      break;
    case Kind::video:
      EXPECT_EQ(probe_stream("file:" + path, "v:0", work + "/..")["codec_name"], "h264") << name;
      break;
    case Kind::png:
      EXPECT_TRUE(read_png_rgb(path, w, h, rgb)) << name << " is no whole PNG";
      break;
    case Kind::wav:
      EXPECT_TRUE(is_whole_wav(path)) << name << " is no whole WAV";
      break;
  }
}

// The case's own disk, mounted at the folder for as long as the case runs.
class CaseDisk {
 public:
  CaseDisk(const std::string& work, Disk disk) : work_(work) {
    if (disk == Disk::roomy) return;
    const char* size = disk == Disk::full ? "size=8k,mode=0755" : "size=64k,mode=0755";
    mounted_ = mount("tmpfs", work.c_str(), "tmpfs", MS_NOSUID, size) == 0;
    why_ = mounted_ ? "" : std::string("cannot mount a disk of its own: ") + std::strerror(errno);
  }
  CaseDisk(const CaseDisk&) = delete;
  CaseDisk& operator=(const CaseDisk&) = delete;
  ~CaseDisk() {
    if (mounted_) umount2(work_.c_str(), MNT_DETACH);
  }
  bool make_read_only() {
    return mount(nullptr, work_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID, nullptr) == 0;
  }
  // Why the case cannot run here ("" when it can).
  const std::string& why_not() const { return why_; }

 private:
  std::string work_;
  bool mounted_ = false;
  std::string why_;
};

// Lays out what the user has in the folder before the command; "" or why the
// case cannot run here (device nodes and disks of its own need root).
std::string lay_out(const Case& c, const std::string& work, CaseDisk& disk) {
  if (!disk.why_not().empty()) return disk.why_not();
  for (const std::string& name : c.before) {
    fs::create_directories(fs::path(work + "/" + name).parent_path());
    std::ofstream(work + "/" + name, std::ios::binary) << user_bytes(name);
  }
  for (const auto& [name, device] : c.devices) {
    const std::string path = work + "/" + name;
    if (mknod(path.c_str(), S_IFCHR | 0666, device_number(device)) != 0) {
      return "cannot make a device node: " + std::string(std::strerror(errno));
    }
    // A disk mounted nodev has the node but opens none.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return "cannot open a device node here: " + std::string(std::strerror(errno));
    close(fd);
  }
  for (const auto& [name, text] : c.links) fs::create_symlink(text, work + "/" + name);
  if (c.disk == Disk::read_only && !disk.make_read_only()) {
    return "cannot make its disk read-only: " + std::string(std::strerror(errno));
  }
  return "";
}

TEST(CaptureFailures, LeaveWhatTheUserHadAndNoTemporaryFile) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string dir = scratch_dir("failures");
    const std::string work = dir + "/work";
    const std::string tmp = dir + "/tmp";
    fs::create_directories(work);
    fs::create_directories(tmp);
    CaseDisk disk(work, c.disk);
    if (const std::string why = lay_out(c, work, disk); !why.empty()) {
      std::cout << "skipped: " << c.name << ": " << why << "\n";
      continue;
    }

    const int status = run_case(c, work, tmp, dir);
    const std::string err = read_text(dir + "/stderr");
    EXPECT_EQ(status, c.status) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;

    // Everything on disk, temporary names included, is what the case says.
    std::map<std::string, Kind> left = c.after;
    size_t frames = 0;
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
      std::error_code ec;
      if (entry.is_directory(ec) && !entry.is_symlink(ec)) continue;
      const std::string name = entry.path().lexically_relative(work).string();
      if (c.more_frames && left.count(name) == 0 && is_frame_name(name)) {
        check_file(c, work, name, Kind::png);
        ++frames;
        continue;
      }
      const auto want = left.find(name);
      if (want == left.end()) {
        ADD_FAILURE() << "left behind: " << name;
        continue;
      }
      check_file(c, work, name, want->second);
      left.erase(want);
    }
    for (const auto& [name, kind] : left) ADD_FAILURE() << "missing: " << name;
    if (c.more_frames) {
      EXPECT_GE(frames, 3u) << "frames written before the signal";
    }
    EXPECT_TRUE(fs::is_empty(tmp)) << "left behind in TMPDIR";
  }
}

}  // namespace
