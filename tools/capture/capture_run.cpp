#include "tools/capture/capture_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "assets/asset_lookup.h"
#include "platform/offscreen/offscreen_host.h"
#include "tools/capture/ffmpeg_pipe.h"
#include "tools/capture/frame_clock.h"
#include "tools/capture/frame_rgb.h"
#include "tools/capture/music_pcm.h"
#include "tools/capture/output_file.h"
#include "tools/capture/progress_bar.h"
#include "tools/capture/stop_signals.h"
#include "tools/capture/stoppable_io.h"
#include "tools/capture/wav_file.h"

namespace {

void fail(const std::string& message) {
  std::fprintf(stderr, "morvane-capture: %s\n", message.c_str());
}

// Says what a stopped capture leaves and gives its exit status.
int stopped(const std::string& what_stays, bool quiet) {
  if (!quiet) std::fputc('\n', stderr);  // past the progress line
  fail("stopped by signal " + std::to_string(stop_signal()) + "; " + what_stays);
  return 128 + stop_signal();
}

std::string left_as_it_was(const std::string& path, const OutputFile& file) {
  // A FIFO or a device has no "before" to go back to.
  if (file.in_place()) return "what reached " + path + " stays there";
  return path + " is as it was before (no file, or the old one)";
}

bool open_renderer(const CaptureOptions& options) {
  if (offscreen_open(options.width, options.height)) return true;
  fail("cannot make an offscreen OpenGL context of " + std::to_string(options.width) + "x" +
       std::to_string(options.height));
  return false;
}

// The show's music from the audio frame that plays under video frame `first`.
bool open_music_at(uint64_t first, uint32_t fps, MusicStream& music) {
  const AssetBytes bytes = find_asset(asset_music);
  std::string error;
  if (!music.open(bytes.data, bytes.size, error)) {
    fail(error);
    return false;
  }
  static int16_t skipped[2 * 8192];
  for (uint64_t left = audio_frame_at_video_frame(first, fps, capture_sample_rate); left > 0;) {
    const uint64_t n = left < 8192 ? left : 8192;
    music.read(skipped, n);
    left -= n;
  }
  return true;
}

// Audio frames under video frames [first, end).
uint64_t track_frames(uint64_t first, uint64_t end, uint32_t fps) {
  return audio_frame_at_video_frame(end, fps, capture_sample_rate) -
         audio_frame_at_video_frame(first, fps, capture_sample_rate);
}

// Pieces of the music for a writer; false (and the writer gives up) once the
// capture is asked to stop.
auto music_fill(MusicStream& music) {
  return [&music](int16_t* out, uint64_t count) {
    if (stop_signal() != 0) return false;
    music.read(out, count);
    return true;
  };
}

// Frames [0, end) in order, as the demo shows them; `emit` gets frames from
// `first` on. The frames before `first` carry the show (its steps, switches
// and shared generator) up to it without being drawn, all but the last: that
// one is drawn and not written, so that the first written frame starts from
// the GL state it leaves, as in a whole capture. Returns false when
// interrupted or when `emit` fails.
template <typename Emit>
bool render_frames(uint64_t first, uint64_t end, uint32_t fps, ProgressBar& progress, Emit emit) {
  for (uint64_t n = 0; n < end; ++n) {
    if (stop_signal() != 0) return false;
    if (n + 1 < first) {
      offscreen_advance_to(frame_time_ms(n, fps));
    } else {
      offscreen_render_at(frame_time_ms(n, fps));
      if (n >= first && !emit(n - first)) return false;
    }
    progress.update(n + 1);
  }
  return true;
}

// The offscreen picture as a PNG at `target`, through a temporary file.
bool write_picture(const std::string& target, OutputFile& file) {
  std::string error;
  if (!file.create(target, error)) {
    fail(error);
    return false;
  }
  if (!offscreen_write_png(file.path().c_str())) {
    fail("cannot write " + target + ": " + std::strerror(errno));
    return false;
  }
  if (file.commit(error)) return true;
  fail(error);
  return false;
}

// The offscreen picture as a PNG into a FIFO or a socket: waiting for a reader
// and for room in it as long as it takes, unless a stop signal comes. False
// with errno set.
bool send_picture(const std::string& path) {
  static std::vector<uint8_t> png;
  if (!offscreen_encode_png(png)) {
    errno = ENOMEM;
    return false;
  }
  const int fd = open_for_writing_unless_woken(path.c_str(), stop_wake_fd());
  if (fd < 0) return false;
  const bool sent = write_all_unless_woken(fd, png.data(), png.size(), stop_wake_fd());
  const int saved = errno;
  close(fd);
  errno = saved;
  return sent;
}

int capture_single_frame(const CaptureOptions& options) {
  // Claimed before any drawing, so a wrong path costs no rendering time.
  OutputFile output;
  std::string error;
  if (!output.create(options.output, error)) {
    fail(error);
    return 1;
  }
  if (!open_renderer(options)) return 1;
  // Every frame before T at the capture rate (carried, not drawn), then T
  // itself: T's picture then has the same history as in a capture at this rate.
  const uint64_t before = first_frame_at_or_after(options.frame_ms, options.fps);
  ProgressBar progress(before + 1, before + 1, options.quiet);
  if (!render_frames(before, before, options.fps, progress, [](uint64_t) { return true; })) {
    return stopped(left_as_it_was(options.output, output), options.quiet);
  }
  offscreen_render_at(options.frame_ms);
  const bool written = output.streamed() ? send_picture(output.path())
                                         : offscreen_write_png(output.path().c_str());
  if (stop_signal() != 0) return stopped(left_as_it_was(options.output, output), options.quiet);
  if (!written) {
    fail("cannot write " + options.output + ": " + std::strerror(errno));
    return 1;
  }
  if (!output.commit(error)) {
    fail(error);
    return 1;
  }
  progress.finish();
  return 0;
}

bool is_sequence_file(const std::string& name) {
  return name == "music.wav" || (name.size() > 10 && name.rfind("frame_", 0) == 0 &&
                                 name.compare(name.size() - 4, 4, ".png") == 0);
}

// The frames and music.wav of an earlier capture in `dir`: refused, or with
// `replace` removed first, so that a sequence never mixes two captures.
bool clear_for_sequence(const std::string& dir, bool replace) {
  std::error_code ec;
  std::vector<std::filesystem::path> old;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::error_code kind_ec;
    if (!entry.is_directory(kind_ec) && is_sequence_file(entry.path().filename().string())) {
      old.push_back(entry.path());
    }
  }
  if (ec) {
    fail("cannot read the directory " + dir + ": " + ec.message());
    return false;
  }
  if (old.empty()) return true;
  if (!replace) {
    fail(dir +
         " already holds frame_*.png or music.wav of a capture; pick an empty "
         "directory, or add --replace to remove them first");
    return false;
  }
  for (const auto& path : old) {
    if (!std::filesystem::remove(path, ec) && ec) {
      fail("cannot remove " + path.string() + ": " + ec.message());
      return false;
    }
  }
  return true;
}

int capture_png_sequence(const CaptureOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.png_dir, ec);
  if (ec || !std::filesystem::is_directory(options.png_dir)) {
    fail("cannot make the directory " + options.png_dir +
         (ec ? ": " + ec.message() : ": a file of that name is in the way"));
    return 1;
  }
  if (!clear_for_sequence(options.png_dir, options.replace)) return 1;
  const uint64_t first = first_frame_at_or_after(options.from_ms, options.fps);
  const uint64_t end = first_frame_at_or_after(options.to_ms, options.fps);

  // The track first: it also proves the directory writable before any drawing.
  {
    MusicStream music;
    if (!open_music_at(first, options.fps, music)) return 1;
    OutputFile wav;
    std::string error;
    if (!wav.create(options.png_dir + "/music.wav", error)) {
      fail(error);
      return 1;
    }
    const bool written = write_wav(wav.path(), track_frames(first, end, options.fps), 2,
                                   capture_sample_rate, music_fill(music), error);
    if (stop_signal() != 0) return stopped("no frame was written", options.quiet);
    if (!written || !wav.commit(error)) {
      fail(error);
      return 1;
    }
  }
  if (!open_renderer(options)) return 1;

  ProgressBar progress(end, first, options.quiet);
  std::string path(options.png_dir.size() + 32, '\0');
  OutputFile frame;
  const bool done = render_frames(first, end, options.fps, progress, [&](uint64_t index) {
    std::snprintf(path.data(), path.size(), "%s/frame_%06llu.png", options.png_dir.c_str(),
                  static_cast<unsigned long long>(index));
    path.resize(std::strlen(path.c_str()));
    const bool written = write_picture(path, frame);
    path.resize(options.png_dir.size() + 32);
    return written;
  });
  if (!done) {
    if (stop_signal() == 0) return 1;
    // The frames written so far are whole pictures the user may want: they stay.
    return stopped("the frames written so far stay in " + options.png_dir, options.quiet);
  }
  progress.finish();
  if (!options.quiet) {
    std::fprintf(stderr,
                 "morvane-capture: %llu frames and music.wav in %s; to join them:\n"
                 "  ffmpeg -framerate %u -i %s/frame_%%06d.png -i %s/music.wav out.mp4\n",
                 static_cast<unsigned long long>(end - first), options.png_dir.c_str(), options.fps,
                 options.png_dir.c_str(), options.png_dir.c_str());
  }
  return 0;
}

int capture_video(const CaptureOptions& options) {
  EncoderSettings settings;
  settings.ffmpeg = find_on_path("ffmpeg");
  if (settings.ffmpeg.empty()) {
    fail(
        "ffmpeg was not found on the PATH; install it (Debian package ffmpeg), "
        "or write a PNG sequence with --png-sequence DIR");
    return 1;
  }
  // ffmpeg writes a temporary file beside the target; only a finished video
  // takes the target's name.
  OutputFile output;
  std::string error;
  if (!output.create(options.output, error)) {
    fail(error);
    return 1;
  }
  const uint64_t first = first_frame_at_or_after(options.from_ms, options.fps);
  const uint64_t end = first_frame_at_or_after(options.to_ms, options.fps);
  MusicStream music;  // read by the encoder's sound-track thread: outlives `encoder`
  if (!open_music_at(first, options.fps, music)) return 1;
  if (!open_renderer(options)) return 1;

  settings.width = options.width;
  settings.height = options.height;
  settings.fps = options.fps;
  settings.sample_rate = capture_sample_rate;
  settings.output = output.path();
  settings.target = output.target();
  settings.streamed = output.streamed();
  std::vector<uint8_t> rgb(static_cast<size_t>(options.width) * options.height * 3);
  FfmpegPipe encoder;
  if (!encoder.start(settings, track_frames(first, end, options.fps), music_fill(music),
                     stop_wake_fd(), error)) {
    fail(error);
    return 1;
  }
  ProgressBar progress(end, first, options.quiet);
  const bool done = render_frames(first, end, options.fps, progress, [&](uint64_t) {
    rgb_top_down_from_gl(offscreen_pixels(), options.width, options.height, rgb.data());
    return encoder.write_frame(rgb.data(), rgb.size());
  });
  // Ctrl-C reaches ffmpeg too, which may stop reading first: still an interruption.
  if (stop_signal() != 0) {
    encoder.abort();
    return stopped(left_as_it_was(options.output, output), options.quiet);
  }
  const bool encoded = encoder.finish(error);
  if (!options.quiet && !encoded) std::fputc('\n', stderr);
  if (stop_signal() != 0) {  // while ffmpeg was finishing
    return stopped(left_as_it_was(options.output, output), options.quiet);
  }
  if (!encoded || !done) {
    // ffmpeg's own messages name the temporary file, which is gone now.
    fail((!encoded ? error : std::string("ffmpeg stopped taking frames")) + "; " +
         left_as_it_was(options.output, output));
    return 1;
  }
  if (!output.commit(error)) {
    fail(error);
    return 1;
  }
  progress.finish();
  return 0;
}

int run_mode(const CaptureOptions& options) {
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

}  // namespace

int run_capture(const CaptureOptions& options) {
  catch_stop_signals();
  // Memory runs out for big pictures under a limit: a message, and the
  // temporary files go as the stack unwinds.
  try {
    return run_mode(options);
  } catch (const std::bad_alloc&) {
    fail("out of memory for a " + std::to_string(options.width) + "x" +
         std::to_string(options.height) + " capture");
  } catch (const std::exception& e) {
    fail(e.what());
  }
  return 1;
}
