#include "sound/win32/waveout_output.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sound kept queued on the device: one buffer playing, the others ready
// behind it, so that a late wake-up of the feeding thread is not heard. On a
// busy machine (every core taken) the feeding thread and the system's own
// mixing threads wait tens of milliseconds for a core, now and then over a
// hundred: 46 ms queued left gaps in the music there; as much as the library's
// ring of decoded music (200 ms by default) leaves none. The position stays
// the device's own counter, however much is queued.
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
  HANDLE done_event = nullptr;  // set by the device whenever it returns a buffer
  WAVEHDR headers[max_queued_buffers] = {};
  int buffer_count = 0;          // headers in use
  std::vector<int16_t> samples;  // the buffers' storage, one after another
  uint32_t period_frames = 0;

  SoundMixFunction mix = nullptr;
  void* mix_user = nullptr;
  std::thread feeder;
  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};       // the device refused a buffer: it is silent from now on
  std::atomic<uint64_t> frames_done{0};  // frames of the buffers the device has returned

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
      output.frames_done.fetch_add(output.period_frames);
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
  if (waveOutOpen(&opened, id, &format, reinterpret_cast<DWORD_PTR>(output.done_event), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    CloseHandle(output.done_event);
    output.done_event = nullptr;
    return SoundError::device_open_failed;
  }
  output.device = opened;
  output.period_frames = period_frames;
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
  output.stop.store(false);
  output.failed.store(false);
  output.frames_done.store(0);
  output.position_high = 0;
  output.position_last = 0;
  output.heard = 0;
  *obtained_period_frames = period_frames;
  output.feeder = std::thread(feed);
  return SoundError::none;
}

uint64_t frames_heard() {
  if (output.device == nullptr) return output.heard;
  // The device's own counter says where playback is within a buffer; the
  // returned buffers bound it, since a device cannot have played what it has
  // not been given, and they are the answer where the counter is not offered.
  const uint64_t done = output.frames_done.load();
  uint64_t heard = done;
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  if (!output.failed.load() &&
      waveOutGetPosition(output.device, &time, sizeof time) == MMSYSERR_NOERROR &&
      time.wType == TIME_SAMPLES) {
    if (time.u.sample < output.position_last) output.position_high += uint64_t{1} << 32;
    output.position_last = time.u.sample;
    const uint64_t played = output.position_high + time.u.sample;
    const uint64_t handed = done + static_cast<uint64_t>(output.period_frames) * output.buffer_count;
    heard = played < handed ? played : handed;
    if (heard < done) heard = done;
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
