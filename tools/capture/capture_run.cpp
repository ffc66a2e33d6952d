#include "tools/capture/capture_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/asset_lookup.h"
#include "runtime/offscreen_host.h"
#include "runtime/png_file.h"
#include "tools/capture/ffmpeg_pipe.h"
#include "tools/capture/frame_clock.h"
#include "tools/capture/frame_rgb.h"
#include "tools/capture/music_pcm.h"
#include "tools/capture/progress_bar.h"
#include "tools/capture/wav_file.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

void fail(const std::string& message) {
  std::fprintf(stderr, "morvane-capture: %s\n", message.c_str());
}

// Removes a file on every way out unless kept.
struct TemporaryFile {
  std::string path;
  bool keep = false;
  ~TemporaryFile() {
    if (!path.empty() && !keep) unlink(path.c_str());
  }
};

// Opens (and if need be creates) the output for writing before any frame is
// drawn, so a wrong path costs no rendering time. A file made here is removed
// again unless the capture succeeds.
bool claim_output(const std::string& path, TemporaryFile& created, std::string& error) {
  const bool existed = access(path.c_str(), F_OK) == 0;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  if (!existed) created.path = path;
  return true;
}

bool open_renderer(const CaptureOptions& options) {
  if (offscreen_open(options.width, options.height)) return true;
  fail("cannot make an offscreen OpenGL context of " + std::to_string(options.width) + "x" +
       std::to_string(options.height));
  return false;
}

bool decode_show_music(MusicPcm& pcm) {
  const AssetBytes music = find_asset(asset_music);
  std::string error;
  if (decode_music(music.data, music.size, pcm, error)) return true;
  fail(error);
  return false;
}

// The stretch of the sound track that plays under video frames [first, end).
bool write_track(const MusicPcm& pcm, uint64_t first, uint64_t end, uint32_t fps,
                 const std::string& path) {
  const uint64_t from = audio_frame_at_video_frame(first, fps, pcm.sample_rate);
  const uint64_t to = audio_frame_at_video_frame(end, fps, pcm.sample_rate);
  std::vector<int16_t> track;
  music_slice(pcm, from, to - from, track);
  std::string error;
  if (write_wav(path, track.data(), to - from, 2, pcm.sample_rate, error)) return true;
  fail(error);
  return false;
}

// Frames [0, end) are drawn, as the demo draws them; `emit` gets frames from
// `first` on. Returns false when interrupted or when `emit` fails.
template <typename Emit>
bool render_frames(uint64_t first, uint64_t end, uint32_t fps, ProgressBar& progress, Emit emit) {
  for (uint64_t n = 0; n < end; ++n) {
    if (stop_requested) return false;
    offscreen_render_at(frame_time_ms(n, fps));
    if (n >= first && !emit(n - first)) return false;
    progress.update(n + 1);
  }
  return true;
}

int capture_single_frame(const CaptureOptions& options) {
  TemporaryFile created;
  std::string error;
  if (!claim_output(options.output, created, error)) {
    fail(error);
    return 1;
  }
  if (!open_renderer(options)) return 1;
  // Every frame before T at the capture rate, then T itself: T's picture then
  // has the same history as in a capture at this rate.
  const uint64_t before = first_frame_at_or_after(options.frame_ms, options.fps);
  ProgressBar progress(before + 1, before + 1, options.quiet);
  if (!render_frames(0, before, options.fps, progress, [](uint64_t) { return true; })) return 130;
  offscreen_render_at(options.frame_ms);
  if (!offscreen_write_png(options.output.c_str())) {
    fail("cannot write " + options.output);
    return 1;
  }
  progress.finish();
  created.keep = true;
  return 0;
}

int capture_png_sequence(const CaptureOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.png_dir, ec);
  if (ec || !std::filesystem::is_directory(options.png_dir)) {
    fail("cannot make the directory " + options.png_dir +
         (ec ? ": " + ec.message() : ": a file of that name is in the way"));
    return 1;
  }
  const uint64_t first = first_frame_at_or_after(options.from_ms, options.fps);
  const uint64_t end = first_frame_at_or_after(options.to_ms, options.fps);
  MusicPcm pcm;
  if (!decode_show_music(pcm)) return 1;
  // The track first: it also proves the directory writable before any drawing.
  const std::string wav = options.png_dir + "/music.wav";
  if (!write_track(pcm, first, end, options.fps, wav)) return 1;
  if (!open_renderer(options)) return 1;

  ProgressBar progress(end, first, options.quiet);
  std::string path(options.png_dir.size() + 32, '\0');
  const bool done = render_frames(first, end, options.fps, progress, [&](uint64_t index) {
    std::snprintf(path.data(), path.size(), "%s/frame_%06llu.png", options.png_dir.c_str(),
                  static_cast<unsigned long long>(index));
    if (offscreen_write_png(path.c_str())) return true;
    fail(std::string("cannot write ") + path.c_str());
    return false;
  });
  if (!done) return stop_requested ? 130 : 1;
  progress.finish();
  if (!options.quiet) {
    std::fprintf(stderr,
                 "morvane-capture: %llu frames and music.wav in %s; to join them:\n"
                 "  ffmpeg -framerate %u -i %s/frame_%%06d.png -i %s/music.wav out.mp4\n",
                 static_cast<unsigned long long>(end - first), options.png_dir.c_str(),
                 options.fps, options.png_dir.c_str(), options.png_dir.c_str());
  }
  return 0;
}

int capture_video(const CaptureOptions& options) {
  EncoderSettings settings;
  settings.ffmpeg = find_on_path("ffmpeg");
  if (settings.ffmpeg.empty()) {
    fail("ffmpeg was not found on the PATH; install it (Debian package ffmpeg), "
         "or write a PNG sequence with --png-sequence DIR");
    return 1;
  }
  TemporaryFile created;
  std::string error;
  if (!claim_output(options.output, created, error)) {
    fail(error);
    return 1;
  }
  const uint64_t first = first_frame_at_or_after(options.from_ms, options.fps);
  const uint64_t end = first_frame_at_or_after(options.to_ms, options.fps);
  MusicPcm pcm;
  if (!decode_show_music(pcm)) return 1;

  TemporaryFile track;
  {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") +
                          "/morvane-capture-XXXXXX.wav";
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) {
      fail("cannot make a temporary file for the sound track in " + pattern + ": " +
           std::strerror(errno));
      return 1;
    }
    close(fd);
    track.path = pattern;
  }
  if (!write_track(pcm, first, end, options.fps, track.path)) return 1;
  pcm = MusicPcm{};  // the track is on disk; free the decoded music
  if (!open_renderer(options)) return 1;

  settings.width = options.width;
  settings.height = options.height;
  settings.fps = options.fps;
  settings.audio_wav = track.path;
  settings.output = options.output;
  FfmpegPipe encoder;
  if (!encoder.start(settings, error)) {
    fail(error);
    return 1;
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(options.width) * options.height * 3);
  ProgressBar progress(end, first, options.quiet);
  bool pipe_broke = false;
  const bool done = render_frames(first, end, options.fps, progress, [&](uint64_t) {
    rgb_top_down_from_gl(offscreen_pixels(), options.width, options.height, rgb.data());
    pipe_broke = !encoder.write_frame(rgb.data(), rgb.size());
    return !pipe_broke;
  });
  // Ctrl-C reaches ffmpeg too, which may stop reading first: still an interruption.
  if (!done && (stop_requested || !pipe_broke)) {
    encoder.abort();
    // An unfinished video is of no use; whatever ffmpeg wrote goes.
    unlink(options.output.c_str());
    created.path.clear();
    return 130;
  }
  if (!encoder.finish(error)) {
    if (!options.quiet) std::fputc('\n', stderr);
    fail(error);
    created.path = options.output;  // a half-written video is no video
    return 1;
  }
  progress.finish();
  created.keep = true;
  return 0;
}

}  // namespace

int run_capture(const CaptureOptions& options) {
  // A vanished ffmpeg shows up as a failed write, not as a killed capture.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGINT, request_stop);
  std::signal(SIGTERM, request_stop);
  switch (options.mode) {
    case CaptureMode::single_frame:
      return capture_single_frame(options);
    case CaptureMode::png_sequence:
      return capture_png_sequence(options);
    case CaptureMode::video:
      return capture_video(options);
  }
  return 1;
}
