#include "sound/win32/waveout_output.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sound/win32/played_frames.h"

namespace {

// Sound kept queued on the device: one buffer playing, the others ready
// behind it, so that a late wake-up of the feeding thread is not heard. On a
// busy machine (every core taken) the feeding thread waits tens of
// milliseconds for a core, now and then over a hundred: as much as the
// library's ring of decoded music (200 ms by default) rides that out. What
// the system's mixer and sound server hold downstream is theirs to keep fed
// (under wine: 100 ms in its mixer, 30 ms at the sound server). The position
// does not take the device's counter alone, which may count what the system's
// mixer has taken rather than what was played (see played_frames.h).
constexpr uint32_t queued_ms = 200;
// Room for the queue at the smallest pulls the library makes (64 frames at
// up to 48 kHz); a longer queue is cut to it.
constexpr int max_queued_buffers = 160;
constexpr int min_queued_buffers = 4;

// Buffers of `period_frames` that hold queued_ms at `rate`, rounded up.
int buffers_for(uint32_t rate, uint32_t period_frames) {
  const uint64_t frames = uint64_t{rate} * queued_ms / 1000;
  const uint64_t buffers = (frames + period_frames - 1) / period_frames;
  if (buffers < min_queued_buffers) return min_queued_buffers;
  return buffers > max_queued_buffers ? max_queued_buffers : static_cast<int>(buffers);
}

struct WaveOutput {
  std::vector<std::string> devices;  // names at the last listing, UTF-8

  HWAVEOUT device = nullptr;    // non-null while open
  HANDLE done_event = nullptr;  // set whenever the device returns a buffer
  WAVEHDR headers[max_queued_buffers] = {};
  int buffer_count = 0;          // headers in use
  std::vector<int16_t> samples;  // the buffers' storage, one after another
  uint32_t period_frames = 0;

  SoundMixFunction mix = nullptr;
  void* mix_user = nullptr;
  std::thread feeder;
  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};  // the device refused a buffer: it is silent from now on

  // Written on the device's thread as it returns buffers, read by the main
  // thread (played_frames.h): the frames returned so far and the latest
  // returns, with a sequence number that is odd while they are written.
  std::atomic<uint32_t> sequence{0};
  std::atomic<uint64_t> frames_returned{0};
  uint32_t returns = 0;  // device's thread only
  std::atomic<uint64_t> return_frames[played_frames_returns_kept] = {};
  std::atomic<int64_t> return_moments[played_frames_returns_kept] = {};
  int64_t counter_frequency = 1;  // of the performance counter
  uint32_t rate = 0;

  // Main thread only: the device's sample counter, widened past 32 bits.
  uint64_t position_high = 0;
  uint32_t position_last = 0;
  uint64_t heard = 0;
};

WaveOutput output;

std::string utf8(const wchar_t* text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return std::string();
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), bytes, nullptr, nullptr);
  result.resize(static_cast<size_t>(bytes) - 1);
  return result;
}

// Now on the performance counter, in frames at the output's rate.
int64_t now_in_frames() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return ticks_to_frames(now.QuadPart, output.counter_frequency, output.rate);
}

// The device's thread, as it returns each buffer: notes when, then wakes the
// feeding thread. Only what a wave callback may do (no wave calls).
void CALLBACK on_device_message(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  if (message != WOM_DONE || output.stop.load()) return;
  const int64_t moment = now_in_frames();
  const uint64_t returned = output.frames_returned.load() + output.period_frames;
  const uint32_t index = output.returns++ % played_frames_returns_kept;
  output.sequence.fetch_add(1);
  output.return_frames[index].store(returned);
  output.return_moments[index].store(moment);
  output.frames_returned.store(returned);
  output.sequence.fetch_add(1);
  SetEvent(output.done_event);
}

// The main thread's copy of what the device's thread wrote: the frames
// returned and the latest returns (how many). Read again if written
// meanwhile; a device's thread held up in the middle of writing leaves the
// returned frames alone, never a wait.
int read_returns(uint64_t* returned, DeviceReturn* latest) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const uint32_t before = output.sequence.load();
    if (before % 2 != 0) continue;
    *returned = output.frames_returned.load();
    const int count = static_cast<int>(
        std::min<uint64_t>(*returned / output.period_frames, played_frames_returns_kept));
    for (int i = 0; i < count; ++i)
      latest[i] = {output.return_frames[i].load(), output.return_moments[i].load()};
    if (output.sequence.load() == before) return count;
  }
  *returned = output.frames_returned.load();
  return 0;
}

bool queue(WAVEHDR& header) {
  output.mix(output.mix_user, reinterpret_cast<int16_t*>(header.lpData), output.period_frames);
  header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
  return waveOutWrite(output.device, &header, sizeof header) == MMSYSERR_NOERROR;
}

// The feeding thread: refills every buffer the device has returned, until
// told to stop. A buffer the device refuses ends the feeding: the show goes on
// in silence, and the position stands still.
void feed() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  for (int i = 0; i < output.buffer_count; ++i) {
    if (!queue(output.headers[i])) {
      output.failed.store(true);
      return;
    }
  }
  while (!output.stop.load()) {
    WaitForSingleObject(output.done_event, 100);
    for (int i = 0; i < output.buffer_count; ++i) {
      WAVEHDR& header = output.headers[i];
      if ((header.dwFlags & WHDR_DONE) == 0 || output.stop.load()) continue;
      if (!queue(header)) {
        output.failed.store(true);
        return;
      }
    }
  }
}

bool available() { return true; }

int device_count() {
  output.devices.clear();
  const UINT count = waveOutGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    WAVEOUTCAPSW caps{};
    if (waveOutGetDevCapsW(i, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.szPname[0] = L'\0';
    caps.szPname[MAXPNAMELEN - 1] = L'\0';
    output.devices.push_back(utf8(caps.szPname));
  }
  return static_cast<int>(output.devices.size());
}

const char* device_name(int i) {
  if (i < 0 || i >= static_cast<int>(output.devices.size())) return nullptr;
  return output.devices[static_cast<size_t>(i)].c_str();
}

const char* lost() {
  return output.device != nullptr && output.failed.load() ? "the sound device refused the music"
                                                           : nullptr;
}

void close_device() {
  if (output.device == nullptr) return;
  output.stop.store(true);
  SetEvent(output.done_event);
  if (output.feeder.joinable()) output.feeder.join();
  // Returns every queued buffer, so they can be unprepared.
  waveOutReset(output.device);
  for (int i = 0; i < output.buffer_count; ++i) {
    WAVEHDR& header = output.headers[i];
    if ((header.dwFlags & WHDR_PREPARED) != 0)
      waveOutUnprepareHeader(output.device, &header, sizeof header);
  }
  waveOutClose(output.device);
  output.device = nullptr;
  CloseHandle(output.done_event);
  output.done_event = nullptr;
}

SoundError open(int device, uint32_t rate, uint32_t period_frames, SoundMixFunction mix, void* user,
                uint32_t* obtained_period_frames) {
  if (device >= static_cast<int>(output.devices.size())) return SoundError::device_open_failed;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = rate * 4;
  output.done_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (output.done_event == nullptr) return SoundError::device_open_failed;
  const UINT id = device < 0 ? WAVE_MAPPER : static_cast<UINT>(device);
  HWAVEOUT opened = nullptr;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  output.counter_frequency = frequency.QuadPart;
  output.rate = rate;
  output.period_frames = period_frames;
  output.stop.store(false);
  output.frames_returned.store(0);
  output.returns = 0;
  if (waveOutOpen(&opened, id, &format, reinterpret_cast<DWORD_PTR>(on_device_message), 0,
                  CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    CloseHandle(output.done_event);
    output.done_event = nullptr;
    return SoundError::device_open_failed;
  }
  output.device = opened;
  output.buffer_count = buffers_for(rate, period_frames);
  output.samples.assign(static_cast<size_t>(period_frames) * 2 * output.buffer_count, 0);
  for (int i = 0; i < output.buffer_count; ++i) {
    WAVEHDR& header = output.headers[i];
    header = WAVEHDR{};
    header.lpData =
        reinterpret_cast<LPSTR>(output.samples.data() + static_cast<size_t>(i) * period_frames * 2);
    header.dwBufferLength = period_frames * 4;
    if (waveOutPrepareHeader(opened, &header, sizeof header) != MMSYSERR_NOERROR) {
      close_device();
      return SoundError::device_open_failed;
    }
  }
  output.mix = mix;
  output.mix_user = user;
  output.failed.store(false);
  output.position_high = 0;
  output.position_last = 0;
  output.heard = 0;
  *obtained_period_frames = period_frames;
  output.feeder = std::thread(feed);
  return SoundError::none;
}

uint64_t frames_heard() {
  if (output.device == nullptr) return output.heard;
  uint64_t returned = 0;
  DeviceReturn latest[played_frames_returns_kept];
  const int count = read_returns(&returned, latest);
  uint64_t heard = returned;
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  // A device that refused a buffer plays no more: the returned buffers are
  // all it played.
  if (!output.failed.load()) {
    uint64_t counter = UINT64_MAX;  // where the device offers none
    if (waveOutGetPosition(output.device, &time, sizeof time) == MMSYSERR_NOERROR &&
        time.wType == TIME_SAMPLES) {
      if (time.u.sample < output.position_last) output.position_high += uint64_t{1} << 32;
      output.position_last = time.u.sample;
      counter = output.position_high + time.u.sample;
    }
    heard = played_frames(counter, returned, latest, count, now_in_frames(), output.period_frames);
  }
  // It never goes back.
  if (heard > output.heard) output.heard = heard;
  return output.heard;
}

void close() {
  close_device();
  output.heard = 0;
}

void release() {
  close();
  output.devices.clear();
}

}  // namespace

const SoundOutput waveout_output = {"waveout", available,    device_count, device_name, open,
                                    frames_heard, lost,     close,        release};
