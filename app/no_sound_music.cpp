/*
 * Wraps another music layer so that one more device, music_no_sound, plays silently on the system
 * clock, while every other call goes to the layer stored by with_no_sound. The file-level
 * SilentMusic is reset by each init and by stop, so the path every later call takes depends only
 * on the last init. with_no_sound must run before any operation, since the forwarders dereference
 * `below` without a check.
 */
#include "app/no_sound_music.h"

#include "platform/platform.h"

namespace {

const MusicInterface* below = nullptr;

struct SilentMusic {
  bool chosen = false;  // the last init was music_no_sound
  bool started = false;
  uint32_t start_ms = 0;
};
SilentMusic silent;

float version() { return below->version(); }
void configure() { below->configure(); }
int device_count() { return below->device_count(); }
const char* device_name(int i) { return below->device_name(i); }

bool init(int device) {
  // Cleared first, so a real device chosen after a silent run sends every later call below again.
  silent = SilentMusic{};
  if (device != music_no_sound) return below->init(device);
  silent.chosen = true;
  return true;
}

void open(const unsigned char* bytes, uint32_t size) {
  if (!silent.chosen) below->open(bytes, size);
}

bool start() {
  if (!silent.chosen) return below->start();
  silent.started = true;
  silent.start_ms = platform_clock_ms();
  return true;
}

uint32_t position() {
  if (!silent.chosen) return below->position();
  if (!silent.started) return 0;
  const uint32_t since = platform_clock_ms() - silent.start_ms;
  // Never 0 once started, since 0 means not started: a start and a read in the same millisecond
  // give 1.
  return since > 0 ? since : 1;
}

bool ended() { return silent.chosen ? silent.started : below->ended(); }

const char* lost() { return silent.chosen ? nullptr : below->lost(); }

void silence() {
  if (silent.chosen) {
    silent.started = false;
  } else {
    below->silence();
  }
}

void stop() {
  if (silent.chosen) {
    silent = SilentMusic{};
  } else {
    below->stop();
  }
}

const char* failure() {
  // The layer below may leave failure null; that case, like the silent one, gives an empty text.
  if (silent.chosen || below->failure == nullptr) return "";
  return below->failure();
}

}  // namespace

const MusicInterface& with_no_sound(const MusicInterface& music) {
  below = &music;
  static const MusicInterface layer{version, configure, device_count, device_name, init,
                                    open,    start,     position,     ended,       lost,
                                    silence, stop,      failure};
  return layer;
}
