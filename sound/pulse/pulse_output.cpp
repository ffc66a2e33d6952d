#include "sound/pulse/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace {

// How long a server may take to answer before it counts as unreachable.
constexpr pa_usec_t answer_timeout_usec = 2 * PA_USEC_PER_SEC;

// How much the server keeps queued ahead of the sink, in pulls: enough to ride
// out a late wake-up of our thread, small enough to start soon. The position
// does not depend on it: the server's latency is counted.
constexpr uint32_t queued_pulls = 8;

// What the server's accounts of the playback say about it.
struct PlaybackSnapshot {
  bool playing = false;     // the sink takes from the stream and has begun to play it
  int64_t start_ns = 0;     // playing: when, on our monotonic clock, it played stream time 0
  int64_t played_usec = 0;  // not playing: the stream time where it stands
};

// A server that works in cycles (PipeWire) counts a whole cycle as taken when
// the cycle begins, so single accounts run up to a cycle ahead: the start
// time they imply is too early by up to a cycle, never later than the truth.
// The latest start implied by the accounts of the last half second is the
// best estimate (measured: within 1.5 ms of the sound on PulseAudio and on
// PipeWire; their median, or a lower percentile, came out up to 5 ms early
// on PipeWire).
constexpr int recent_accounts = 64;
constexpr int64_t recent_window_ns = 500000000;

struct PulseOutput {
  pa_threaded_mainloop* loop = nullptr;  // non-null while connected
  pa_context* context = nullptr;
  std::vector<std::string> sinks;         // names, for connecting
  std::vector<std::string> descriptions;  // what the viewer sees

  pa_stream* stream = nullptr;  // non-null while open
  SoundMixFunction mix = nullptr;
  void* mix_user = nullptr;
  uint32_t rate = 0;
  bool update_pending = false;              // a timing update is on its way (loop's thread)
  std::atomic<uint64_t> frames_written{0};  // written by the loop's thread

  int64_t implied_starts[recent_accounts] = {};  // loop's thread: start implied by each account
  int64_t taken_at[recent_accounts] = {};        // and when the account came in
  int accounts = 0;                              // how many of the slots hold one
  int next_account = 0;

  std::mutex snapshot_lock;  // loop's thread writes, main thread reads
  PlaybackSnapshot snapshot;

  uint64_t last_heard = 0;  // main thread: the position never goes back

  // Why the open stream stopped for good (a Loss), set once by the loop's
  // thread when the server or the stream fails, cleared at every open.
  std::atomic<int> loss{0};

  bool unresponsive = false;  // main thread: the last attempt to reach the server timed out
};

enum Loss : int { loss_none, loss_server, loss_sink, loss_stream };

PulseOutput output;

void signal_loop() { pa_threaded_mainloop_signal(output.loop, 0); }

void note_loss(int loss) {
  int none = loss_none;
  output.loss.compare_exchange_strong(none, loss);
}

void on_context_state(pa_context* context, void*) {
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) note_loss(loss_server);
  signal_loop();
}

// Our own close unhooks this first: a stream that fails here failed by itself.
void on_stream_state(pa_stream* stream, void*) {
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
    // The server kills the streams of a sink that goes away with no other to take them.
    const pa_context_state_t server = pa_context_get_state(output.context);
    note_loss(!PA_CONTEXT_IS_GOOD(server)                        ? loss_server
              : pa_context_errno(output.context) == PA_ERR_KILLED ? loss_sink
                                                                  : loss_stream);
  }
  signal_loop();
}

void on_timeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* flag) {
  *static_cast<bool*>(flag) = true;
  signal_loop();
}

// Waits, with the loop locked, until `done` holds or the server has not
// answered within the timeout. True when `done` holds.
template <typename Done>
bool wait_for(Done done) {
  bool timed_out = false;
  pa_time_event* timer = pa_context_rttime_new(
      output.context, pa_rtclock_now() + answer_timeout_usec, on_timeout, &timed_out);
  while (!done() && !timed_out) pa_threaded_mainloop_wait(output.loop);
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(output.loop);
  api->time_free(timer);
  return done();
}

bool context_settled() {
  const pa_context_state_t state = pa_context_get_state(output.context);
  return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

void close_stream() {
  // Unhooked first: once the lock is given back no mix call can come.
  pa_stream_set_write_callback(output.stream, nullptr, nullptr);
  pa_stream_set_latency_update_callback(output.stream, nullptr, nullptr);
  pa_stream_set_state_callback(output.stream, nullptr, nullptr);
  pa_stream_disconnect(output.stream);
  pa_stream_unref(output.stream);
  output.stream = nullptr;
}

void disconnect() {
  if (output.loop == nullptr) return;
  if (output.stream != nullptr) {  // the server went away under an open stream
    pa_threaded_mainloop_lock(output.loop);
    close_stream();
    pa_threaded_mainloop_unlock(output.loop);
  }
  pa_threaded_mainloop_stop(output.loop);
  if (output.context != nullptr) {
    pa_context_disconnect(output.context);
    pa_context_unref(output.context);
    output.context = nullptr;
  }
  pa_threaded_mainloop_free(output.loop);
  output.loop = nullptr;
  output.sinks.clear();
  output.descriptions.clear();
}

// Connects to the server the environment names (PULSE_SERVER, or the user's
// and the system's usual places), never starting one. True when connected.
bool connect() {
  if (output.loop != nullptr) {
    pa_threaded_mainloop_lock(output.loop);
    const bool ready = pa_context_get_state(output.context) == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(output.loop);
    if (ready) return true;
    disconnect();  // the server went away: try afresh
  }
  output.loop = pa_threaded_mainloop_new();
  if (output.loop == nullptr) return false;
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Morvane");
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
  output.context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(output.loop),
                                                "Morvane", properties);
  pa_proplist_free(properties);
  if (output.context == nullptr || pa_threaded_mainloop_start(output.loop) < 0) {
    disconnect();
    return false;
  }
  pa_threaded_mainloop_lock(output.loop);
  pa_context_set_state_callback(output.context, on_context_state, nullptr);
  const bool dialled =
      pa_context_connect(output.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
  const bool settled = dialled && wait_for(context_settled);
  output.unresponsive = dialled && !settled;
  const bool ready = settled && pa_context_get_state(output.context) == PA_CONTEXT_READY;
  pa_threaded_mainloop_unlock(output.loop);
  if (!ready) disconnect();
  return ready;
}

void on_sink(pa_context*, const pa_sink_info* sink, int end_of_list, void*) {
  if (end_of_list != 0 || sink == nullptr) {
    signal_loop();
    return;
  }
  output.sinks.emplace_back(sink->name != nullptr ? sink->name : "");
  output.descriptions.emplace_back(sink->description != nullptr ? sink->description
                                                                : output.sinks.back());
}

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A timing update came in: what the sink plays now is what the server had
// taken from the stream, less what waited in the sink (its latency), plus the
// time since the server measured. Not libpulse's own interpolation: it lets
// the time run on while the server still reports the stream as not playing
// (measured on a null sink that held the start back for up to 1.4 s).
void on_timing_update(pa_stream* stream, void*) {
  output.update_pending = false;
  const pa_timing_info* timing = pa_stream_get_timing_info(stream);
  if (timing == nullptr || timing->read_index_corrupt) return;
  const int64_t now_ns = monotonic_ns();
  const pa_sample_spec* sample_format = pa_stream_get_sample_spec(stream);
  const auto read_usec = static_cast<int64_t>(pa_bytes_to_usec(
      static_cast<uint64_t>(std::max<int64_t>(0, timing->read_index)), sample_format));
  int64_t played = read_usec - static_cast<int64_t>(timing->sink_usec);
  PlaybackSnapshot taken;
  taken.playing = timing->playing != 0 && played > 0;
  if (!taken.playing) {
    output.accounts = 0;  // a new start: the old accounts say nothing about it
    taken.played_usec = std::max<int64_t>(0, played);
  } else {
    timeval now{};
    pa_gettimeofday(&now);
    played += static_cast<int64_t>(pa_timeval_diff(&now, &timing->timestamp));
    output.implied_starts[output.next_account] = now_ns - played * 1000;
    output.taken_at[output.next_account] = now_ns;
    output.next_account = (output.next_account + 1) % recent_accounts;
    output.accounts = std::min(output.accounts + 1, recent_accounts);
    taken.start_ns = now_ns - played * 1000;
    for (int i = 0; i < output.accounts; ++i) {
      if (now_ns - output.taken_at[i] <= recent_window_ns) {
        taken.start_ns = std::max(taken.start_ns, output.implied_starts[i]);
      }
    }
  }
  std::lock_guard<std::mutex> hold(output.snapshot_lock);
  output.snapshot = taken;
}

void ask_for_timing(pa_stream* stream) {
  if (output.update_pending) return;
  if (pa_operation* asked = pa_stream_update_timing_info(stream, nullptr, nullptr)) {
    pa_operation_unref(asked);
    output.update_pending = true;
  }
}

// The server asks for `bytes` more: they come straight from the mix.
void on_writable(pa_stream* stream, size_t bytes, void*) {
  while (bytes >= 4) {
    void* buffer = nullptr;
    size_t length = bytes;
    if (pa_stream_begin_write(stream, &buffer, &length) < 0 || buffer == nullptr) return;
    length -= length % 4;
    if (length == 0) {
      pa_stream_cancel_write(stream);
      return;
    }
    output.mix(output.mix_user, static_cast<int16_t*>(buffer), static_cast<uint32_t>(length / 4));
    if (pa_stream_write(stream, buffer, length, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    output.frames_written.fetch_add(length / 4, std::memory_order_relaxed);
    bytes -= length;
  }
  // A fresh account of the playback at every request, so that the position
  // runs on a measurement at most one request old.
  ask_for_timing(stream);
}

bool available() { return connect(); }

int device_count() {
  output.sinks.clear();
  output.descriptions.clear();
  if (!connect()) return -1;
  pa_threaded_mainloop_lock(output.loop);
  pa_operation* listing = pa_context_get_sink_info_list(output.context, on_sink, nullptr);
  bool listed = false;
  if (listing != nullptr) {
    const bool answered =
        wait_for([listing] { return pa_operation_get_state(listing) != PA_OPERATION_RUNNING; });
    output.unresponsive = !answered;
    listed = answered && pa_operation_get_state(listing) == PA_OPERATION_DONE;
    if (!listed) pa_operation_cancel(listing);
    pa_operation_unref(listing);
  }
  pa_threaded_mainloop_unlock(output.loop);
  if (!listed) {
    output.sinks.clear();
    output.descriptions.clear();
    return -1;
  }
  return static_cast<int>(output.descriptions.size());
}

const char* device_name(int i) {
  if (i < 0 || i >= static_cast<int>(output.descriptions.size())) return nullptr;
  return output.descriptions[static_cast<size_t>(i)].c_str();
}

// The sink's own name: unique on its server, where descriptions may repeat.
const char* device_id(int i) {
  if (i < 0 || i >= static_cast<int>(output.sinks.size())) return nullptr;
  return output.sinks[static_cast<size_t>(i)].c_str();
}

SoundError open(int device, uint32_t rate, uint32_t period_frames, SoundMixFunction mix, void* user,
                uint32_t* obtained_period_frames) {
  if (!connect()) return SoundError::no_audio_driver;
  const char* sink = nullptr;  // the server's default sink
  if (device >= 0) {
    if (device >= static_cast<int>(output.sinks.size())) return SoundError::device_open_failed;
    sink = output.sinks[static_cast<size_t>(device)].c_str();
  }
  output.mix = mix;
  output.mix_user = user;
  output.rate = rate;
  output.last_heard = 0;
  output.update_pending = false;
  output.frames_written.store(0);
  output.snapshot = PlaybackSnapshot{};
  output.accounts = 0;
  output.loss.store(loss_none);

  const pa_sample_spec sample_format{PA_SAMPLE_S16NE, rate, 2};
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.tlength = queued_pulls * period_frames * 4;
  attributes.prebuf = static_cast<uint32_t>(-1);
  attributes.minreq = period_frames * 4;
  attributes.fragsize = static_cast<uint32_t>(-1);
  // Timing updates come by themselves too (and at every request of the
  // server, see on_writable); the server fits the sink's latency to what this
  // stream asks for.
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);

  pa_threaded_mainloop_lock(output.loop);
  output.stream = pa_stream_new(output.context, "Music", &sample_format, nullptr);
  bool ready = false;
  if (output.stream != nullptr) {
    pa_stream_set_state_callback(output.stream, on_stream_state, nullptr);
    pa_stream_set_write_callback(output.stream, on_writable, nullptr);
    pa_stream_set_latency_update_callback(output.stream, on_timing_update, nullptr);
    ready = pa_stream_connect_playback(output.stream, sink, &attributes, flags, nullptr, nullptr) >=
                0 &&
            wait_for([] {
              const pa_stream_state_t state = pa_stream_get_state(output.stream);
              return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
            }) &&
            pa_stream_get_state(output.stream) == PA_STREAM_READY;
    if (ready) {
      const pa_buffer_attr* granted = pa_stream_get_buffer_attr(output.stream);
      *obtained_period_frames =
          granted != nullptr && granted->minreq >= 4 ? granted->minreq / 4 : period_frames;
    } else {
      close_stream();
    }
  }
  pa_threaded_mainloop_unlock(output.loop);
  return ready ? SoundError::none : SoundError::device_open_failed;
}

// The last account of the playback, run on with our clock while the sink
// plays; never beyond what the stream was given, never back.
uint64_t frames_heard() {
  if (output.stream == nullptr) return output.last_heard;
  const uint64_t written = output.frames_written.load(std::memory_order_relaxed);
  PlaybackSnapshot taken;
  {
    std::lock_guard<std::mutex> hold(output.snapshot_lock);
    taken = output.snapshot;
  }
  const int64_t played_usec = taken.playing
                                  ? std::max<int64_t>(0, (monotonic_ns() - taken.start_ns) / 1000)
                                  : taken.played_usec;
  const uint64_t frames = std::min<uint64_t>(
      written, static_cast<uint64_t>(played_usec) * output.rate / PA_USEC_PER_SEC);
  if (frames > output.last_heard) output.last_heard = frames;
  return output.last_heard;
}

const char* lost() {
  if (output.stream == nullptr) return nullptr;
  switch (output.loss.load()) {
    case loss_server:
      return "the sound server went away";
    case loss_sink:
      return "the sound device was removed";
    case loss_stream:
      return "the sound server ended the music's stream";
    default:
      return nullptr;
  }
}

void close() {
  if (output.stream == nullptr) return;
  pa_threaded_mainloop_lock(output.loop);
  close_stream();
  pa_threaded_mainloop_unlock(output.loop);
}

void release() {
  close();
  disconnect();
}

}  // namespace

bool pulse_server_unresponsive() { return output.unresponsive; }

const SoundOutput pulse_output = {"pulse",      available, device_count, device_name, open,
                                  frames_heard, lost,      close,        release,     device_id};
