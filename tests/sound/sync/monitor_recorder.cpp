// Records a sound server's source (a null sink's monitor) as 16-bit stereo at
// 44100 Hz and tells when each recorded frame left the sink, on the monotonic
// clock: the moment of frame 0 is estimated at every timing update of the
// record stream, from the server's own account (what it has captured, the
// sink's latency, the time since it measured).
//
//   monitor_recorder SOURCE RAW_OUT TIMING_OUT
//
// Records until SIGTERM or SIGINT, then writes RAW_OUT (the samples) and
// TIMING_OUT, one line per timing update: "estimate FRAMES NS", the frames
// captured then and the estimated moment of frame 0 in nanoseconds (a reader
// takes those near the frames it cares about: the sink's clock may drift from
// ours). Each file through a temporary name. Prints "recording" on stdout
// once the stream runs.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t rate = 44100;

struct Recorder {
  pa_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  const char* source = nullptr;
  std::vector<char> samples;
  std::vector<std::pair<int64_t, int64_t>> frame0_estimates;  // frames captured, ns
  bool update_pending = false;
  bool announced = false;
  int exit_code = 0;
};

Recorder recorder;

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void fail(const char* what) {
  std::fprintf(stderr, "monitor_recorder: %s: %s\n", what,
               pa_strerror(pa_context_errno(recorder.context)));
  recorder.exit_code = 1;
  pa_mainloop_quit(recorder.loop, 1);
}

// The record stream's time now is what the server has captured into it, plus
// what waits in the source, less what waits in the monitored sink (the monitor
// sees the sink's sound when the sink renders it, before it plays), plus the
// time since the server measured.
void on_timing(pa_stream* stream, void*) {
  recorder.update_pending = false;
  const pa_timing_info* timing = pa_stream_get_timing_info(stream);
  if (timing == nullptr || timing->write_index_corrupt || recorder.samples.empty()) return;
  timeval now{};
  pa_gettimeofday(&now);
  const int64_t taken_ns = monotonic_ns();
  const pa_sample_spec* sample_format = pa_stream_get_sample_spec(stream);
  const auto captured_us = static_cast<int64_t>(pa_bytes_to_usec(
      static_cast<uint64_t>(std::max<int64_t>(0, timing->write_index)), sample_format));
  const int64_t stream_us = captured_us + static_cast<int64_t>(timing->source_usec) -
                            static_cast<int64_t>(timing->sink_usec) +
                            static_cast<int64_t>(pa_timeval_diff(&now, &timing->timestamp));
  recorder.frame0_estimates.emplace_back(timing->write_index / 4, taken_ns - stream_us * 1000);
}

void on_read(pa_stream* stream, size_t, void*) {
  const void* data = nullptr;
  size_t bytes = 0;
  while (pa_stream_readable_size(stream) > 0) {
    if (pa_stream_peek(stream, &data, &bytes) < 0) return fail("peek");
    if (bytes == 0) break;
    if (data != nullptr) {
      const char* from = static_cast<const char*>(data);
      recorder.samples.insert(recorder.samples.end(), from, from + bytes);
    } else {
      recorder.samples.insert(recorder.samples.end(), bytes, 0);  // a hole: silence
      std::fprintf(stderr, "monitor_recorder: a hole of %zu frames at frame %zu\n", bytes / 4,
                   recorder.samples.size() / 4 - bytes / 4);
    }
    pa_stream_drop(stream);
  }
  if (!recorder.update_pending) {
    if (pa_operation* asked = pa_stream_update_timing_info(stream, nullptr, nullptr)) {
      pa_operation_unref(asked);
      recorder.update_pending = true;
    }
  }
  if (!recorder.announced) {
    std::puts("recording");
    std::fflush(stdout);
    recorder.announced = true;
  }
}

void on_stream_state(pa_stream* stream, void*) {
  if (pa_stream_get_state(stream) == PA_STREAM_FAILED) fail("record stream");
}

void on_context_state(pa_context* context, void*) {
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_FAILED) return fail("connect");
  if (state != PA_CONTEXT_READY || recorder.stream != nullptr) return;
  const pa_sample_spec sample_format{PA_SAMPLE_S16LE, rate, 2};
  recorder.stream = pa_stream_new(context, "Monitor recording", &sample_format, nullptr);
  if (recorder.stream == nullptr) return fail("stream");
  pa_stream_set_state_callback(recorder.stream, on_stream_state, nullptr);
  pa_stream_set_read_callback(recorder.stream, on_read, nullptr);
  pa_stream_set_latency_update_callback(recorder.stream, on_timing, nullptr);
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.fragsize = 256 * 4;  // small pieces: many timing updates
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
  if (pa_stream_connect_record(recorder.stream, recorder.source, &attributes, flags) < 0)
    fail("record");
}

void on_signal(pa_mainloop_api*, pa_signal_event*, int, void*) {
  pa_mainloop_quit(recorder.loop, 0);
}

bool write_file(const std::string& path, const void* data, size_t size) {
  const std::string part = path + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written || std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: monitor_recorder SOURCE RAW_OUT TIMING_OUT\n");
    return 2;
  }
  recorder.source = argv[1];
  recorder.loop = pa_mainloop_new();
  pa_mainloop_api* api = pa_mainloop_get_api(recorder.loop);
  pa_signal_init(api);
  pa_signal_new(SIGTERM, on_signal, nullptr);
  pa_signal_new(SIGINT, on_signal, nullptr);
  recorder.context = pa_context_new(api, "Morvane sync recorder");
  pa_context_set_state_callback(recorder.context, on_context_state, nullptr);
  if (pa_context_connect(recorder.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    fail("connect");
  int result = 0;
  if (recorder.exit_code == 0) pa_mainloop_run(recorder.loop, &result);
  if (recorder.stream != nullptr) pa_stream_disconnect(recorder.stream);
  pa_context_disconnect(recorder.context);
  if (recorder.exit_code != 0) return recorder.exit_code;

  if (recorder.frame0_estimates.empty()) {
    std::fprintf(stderr, "monitor_recorder: no timing update came\n");
    return 1;
  }
  std::string timing;
  for (const auto& [frames, ns] : recorder.frame0_estimates) {
    timing += "estimate " + std::to_string(frames) + " " + std::to_string(ns) + "\n";
  }
  if (!write_file(argv[2], recorder.samples.data(), recorder.samples.size()) ||
      !write_file(argv[3], timing.data(), timing.size())) {
    std::perror("monitor_recorder: writing");
    return 1;
  }
  return 0;
}
