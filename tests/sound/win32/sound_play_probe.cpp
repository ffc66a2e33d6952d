// Runs under wine: the sound library's whole path as the program takes it
// (configure, list devices, init on the default device, open the music from
// memory, play, poll the position), printing what it sees, one fact a line:
//   devices N / device I NAME
//   init ok|failed ERROR
//   open ok|failed ERROR / play CHANNEL
//   first_position_ms P after_ms T      (the first non-zero position)
//   position_ms P at_ms T clock_ns N    (every 500 ms for SECONDS seconds; N is
//                                        the moment of the reading on the
//                                        performance counter, in nanoseconds)
//
//   sound_play_probe.exe IN.mp3 SECONDS
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sound/sound.h"
#include "tests/sound/win32/music_file.h"

namespace {

// The performance counter in nanoseconds (under wine, the host's monotonic clock).
int64_t counter_ns() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  const int64_t seconds = count.QuadPart / frequency.QuadPart;
  const int64_t rest = count.QuadPart % frequency.QuadPart;
  return seconds * 1000000000 + rest * 1000000000 / frequency.QuadPart;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sound_play_probe IN.mp3 SECONDS\n");
    return 2;
  }
  const std::vector<unsigned char> mp3 = read_music_file(argv[1]);
  if (mp3.empty()) return 2;
  const DWORD seconds = static_cast<DWORD>(std::atoi(argv[2]));

  sound_set_buffer_size(200);
  const int count = sound_device_count();
  std::printf("devices %d\n", count);
  for (int i = 0; i < count; ++i) std::printf("device %d %s\n", i, sound_device_name(i));
  sound_set_device(sound_default_device);
  if (!sound_init(44100, 64)) {
    std::printf("init failed %d\n", static_cast<int>(sound_last_error()));
    return 0;
  }
  std::printf("init ok\n");
  SoundStream* stream =
      sound_stream_open_memory(mp3.data(), static_cast<uint32_t>(mp3.size()));
  if (stream == nullptr) {
    std::printf("open failed %d\n", static_cast<int>(sound_last_error()));
    sound_close();
    return 0;
  }
  std::printf("open ok\n");
  const DWORD start = GetTickCount();
  std::printf("play %d\n", sound_stream_play(sound_any_channel, stream));
  std::fflush(stdout);
  uint32_t position = 0;
  while ((position = sound_stream_position_ms(stream)) == 0 && GetTickCount() - start < 5000)
    Sleep(1);
  std::printf("first_position_ms %u after_ms %lu\n", position, GetTickCount() - start);
  for (DWORD next = 500; next <= seconds * 1000; next += 500) {
    while (GetTickCount() - start < next) Sleep(5);
    // The reading's moment: halfway between the counter before and after it.
    const int64_t before = counter_ns();
    const uint32_t now_ms = sound_stream_position_ms(stream);
    const int64_t after = counter_ns();
    std::printf("position_ms %u at_ms %lu clock_ns %lld\n", now_ms, GetTickCount() - start,
                static_cast<long long>(before + (after - before) / 2));
    std::fflush(stdout);
  }
  sound_stream_close(stream);
  sound_close();
  std::printf("closed\n");
  return 0;
}
