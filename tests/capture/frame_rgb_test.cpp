#include "tools/capture/frame_rgb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/capture/ffmpeg_pipe.h"
#include "tools/capture/file_name.h"

namespace {

constexpr size_t npos = std::string::npos;

TEST(FrameRgb, FlipsRowsAndDropsAlpha) {
  // 2 x 3 picture, bottom row first: row y holds pixels (10y + x, 100 + x, 200, alpha).
  const int width = 2;
  const int height = 3;
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgba.insert(rgba.end(),
                  {static_cast<uint8_t>(10 * y + x), static_cast<uint8_t>(100 + x), 200, 7});
    }
  }
  std::vector<uint8_t> rgb(width * height * 3, 0xee);
  rgb_top_down_from_gl(rgba.data(), width, height, rgb.data());
  const std::vector<uint8_t> expected = {
      20, 100, 200, 21, 101, 200,  // top: the buffer's last row
      10, 100, 200, 11, 101, 200,  //
      0,  100, 200, 1,  101, 200,  // bottom: the buffer's first row
  };
  EXPECT_EQ(rgb, expected);
}

TEST(FindOnPath, FindsExecutablesOnlyAndHonoursOrder) {
  const std::string base = testing::TempDir() + "find_on_path_test";
  const std::string a = base + "/a";
  const std::string b = base + "/b";
  mkdir(base.c_str(), 0755);
  mkdir(a.c_str(), 0755);
  mkdir(b.c_str(), 0755);
  std::ofstream(a + "/tool") << "#!/bin/sh\n";
  chmod((a + "/tool").c_str(), 0644);  // not executable: skipped
  std::ofstream(b + "/tool") << "#!/bin/sh\n";
  chmod((b + "/tool").c_str(), 0755);
  mkdir((a + "/dir-tool").c_str(), 0755);  // a directory is no program

  const char* old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  setenv("PATH", (a + ":" + b).c_str(), 1);
  // Running as root makes access(X_OK) lenient only for files with some x bit.
  EXPECT_EQ(find_on_path("tool"), b + "/tool");
  EXPECT_EQ(find_on_path("dir-tool"), "");
  EXPECT_EQ(find_on_path("missing"), "");
  setenv("PATH", "", 1);
  EXPECT_EQ(find_on_path("tool"), "");
  setenv("PATH", saved.c_str(), 1);
}

TEST(EncoderArguments, RawRgbFramesInH264AndAacOut) {
  EncoderSettings s;
  s.ffmpeg = "/usr/bin/ffmpeg";
  s.width = 320;
  s.height = 240;
  s.fps = 25;
  s.sample_rate = 44100;
  s.output = "-clip:1.mp4";
  s.target = s.output;
  const std::vector<std::string> args = encoder_arguments(s);
  auto after = [&](const std::string& flag) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == flag) return args[i + 1];
    }
    return std::string("<missing>");
  };
  EXPECT_EQ(args.front(), "/usr/bin/ffmpeg");
  // A plain file to ffmpeg, neither an option nor a protocol.
  EXPECT_EQ(args.back(), "file:-clip:1.mp4");
  EXPECT_EQ(after("-pix_fmt"), "rgb24");  // the input's, which comes first
  EXPECT_EQ(after("-video_size"), "320x240");
  EXPECT_EQ(after("-framerate"), "25");
  EXPECT_EQ(after("-c:v"), "libx264");
  EXPECT_EQ(after("-c:a"), "aac");
  int inputs = 0;
  for (const std::string& a : args) inputs += a == "-i";
  EXPECT_EQ(inputs, 2);
  EXPECT_EQ(after("-i"), "pipe:0");
  // The sound track: raw 16-bit stereo on the second pipe.
  const auto audio = std::find(args.begin(), args.end(), "pipe:3");
  ASSERT_NE(audio, args.end());
  const std::vector<std::string> before_audio(audio - 7, audio + 1);
  EXPECT_EQ(before_audio,
            (std::vector<std::string>{"-f", "s16le", "-ar", "44100", "-ac", "2", "-i", "pipe:3"}));
  // A write that fails at the file's end fails ffmpeg.
  EXPECT_NE(std::find(args.begin(), args.end(), "-xerror"), args.end());
  EXPECT_EQ(after("-movflags"), "+faststart");
  s.streamed = true;  // a FIFO: no going back to put the index in front
  const std::vector<std::string> streamed = encoder_arguments(s);
  const auto flags = std::find(streamed.begin(), streamed.end(), "-movflags");
  ASSERT_NE(flags, streamed.end());
  EXPECT_EQ(*(flags + 1), "+frag_keyframe+empty_moov+default_base_moof");
}

// The container comes from the extension of the name the user gave, whatever
// the temporary name ffmpeg writes looks like; with none, Matroska.
TEST(EncoderArguments, ATargetWithoutExtensionIsMatroska) {
  const struct {
    const char* target;
    const char* output;
    bool matroska;
  } cases[] = {{"/dev/null", "/dev/null", true},
               {"dir.d/pipe", "dir.d/pipe", true},
               {"take.", "./.take.-x1Y2z3", true},
               {"clip", ".clip-x1Y2z3", true},
               {"a.b/clip", "a.b/.clip-x1Y2z3", true},
               {".hidden", "..hidden-x1Y2z3", true},
               {".mp4", "..mp4-x1Y2z3", true},
               {"take.mkv", ".take-x1Y2z3.mkv", false},
               {"a.b/c.mov", "a.b/.c-x1Y2z3.mov", false},
               {"show.mp4", "show.mp4", false}};
  for (const auto& c : cases) {
    EncoderSettings s;
    s.ffmpeg = "/usr/bin/ffmpeg";
    s.target = c.target;
    s.output = c.output;
    const std::vector<std::string> args = encoder_arguments(s);
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args.back(), std::string("file:") + c.output);
    const bool matroska = args[args.size() - 3] == "-f" && args[args.size() - 2] == "matroska";
    EXPECT_EQ(matroska, c.matroska) << c.target;
  }
}

// Where a name's extension starts: the last dot of its last name, with a
// character on either side.
TEST(FileName, TheExtensionIsTheLastNamesOwn) {
  const struct {
    const char* path;
    size_t at;  // npos: none
  } cases[] = {{"show.mp4", 4},       {"a.b/c.mov", 5},  {"show.png.mp4", 8}, {"show", npos},
               {"show.", npos},       {"dir.d/show", npos}, {".hidden", npos},  {"a/.hidden", npos},
               {"a/.hidden.mkv", 9},  {"..mp4", 1},     {"", npos},          {"/", npos}};
  for (const auto& c : cases) {
    const std::string path = c.path;
    EXPECT_EQ(extension_at(path), c.at == npos ? path.size() : c.at) << path;
    EXPECT_EQ(has_extension(path), c.at != npos) << path;
  }
}

}  // namespace
