#include "platform/web/web_audio_music.h"

#include <emscripten.h>

#include "assets/asset_lookup.h"

namespace {

// The track's own rate, at which it is decoded, and the rate the layer mixes
// at: no resampling between the MP3 and the audio context.
constexpr int mixing_rate = 44100;

// The page's side of each operation is page/music.js, reached as Module.page.music.
EM_JS(int, page_music_output_count, (), { return Module.page.music.outputCount(); });
EM_JS(void, page_music_output_name, (int i, char* out, int size), {
  stringToUTF8(Module.page.music.outputName(i), out, size);
});
EM_ASYNC_JS(int, page_music_init, (int output, int rate), {
  return (await Module.page.music.init(output, rate)) ? 1 : 0;
});
EM_JS(void, page_music_open, (const unsigned char* bytes, uint32_t size, int rate), {
  Module.page.music.open(Module.HEAPU8.slice(bytes, bytes + size), rate);
});
EM_ASYNC_JS(int, page_music_start, (), { return (await Module.page.music.start()) ? 1 : 0; });
EM_JS(uint32_t, page_music_position_ms, (), { return Module.page.music.positionMs() >>> 0; });
EM_JS(int, page_music_ended, (), { return Module.page.music.ended() ? 1 : 0; });
EM_JS(int, page_music_lost, (char* why, int size), {
  const lost = Module.page.music.lost();
  if (lost) stringToUTF8(lost, why, size);
  return lost ? 1 : 0;
});
EM_JS(void, page_music_failure, (char* why, int size), {
  stringToUTF8(Module.page.music.failure(), why, size);
});
EM_JS(void, page_music_silence, (), { Module.page.music.silence(); });
EM_JS(void, page_music_stop, (), { Module.page.music.stop(); });

float web_version() { return music_layer_version; }

void web_configure() {}

// The names as the dialog shows them, kept for the run as a library keeps its own.
constexpr int max_outputs = 16;
constexpr int max_name_bytes = 128;
char output_names[max_outputs][max_name_bytes];

int web_device_count() {
  const int count = page_music_output_count();
  return count < max_outputs ? count : max_outputs;
}

const char* web_device_name(int i) {
  if (i < 0 || i >= page_music_output_count() || i >= max_outputs) return nullptr;
  page_music_output_name(i, output_names[i], max_name_bytes);
  return output_names[i];
}

bool web_init(int device) { return page_music_init(device, mixing_rate) != 0; }

void web_open(const unsigned char* bytes, uint32_t size) {
  page_music_open(bytes, size, mixing_rate);
}

bool web_start() { return page_music_start() != 0; }

uint32_t web_position() { return page_music_position_ms(); }

bool web_ended() { return page_music_ended() != 0; }

char lost_why[128];

const char* web_lost() { return page_music_lost(lost_why, sizeof lost_why) != 0 ? lost_why : nullptr; }

void web_silence() { page_music_silence(); }

void web_stop() { page_music_stop(); }

// The page's init fails when the browser has no Web Audio, refuses the chosen
// output (gone, or barred to the page), or keeps its audio from starting; the
// page says which, in the words the other platforms use for a device.
char failure_why[128];

const char* web_failure() {
  page_music_failure(failure_why, sizeof failure_why);
  return failure_why;
}

}  // namespace

const MusicInterface& web_audio_music() {
  static const MusicInterface layer{web_version,  web_configure, web_device_count, web_device_name,
                                    web_init,     web_open,      web_start,        web_position,
                                    web_ended,    web_lost,      web_silence,      web_stop,
                                    web_failure};
  return layer;
}

// For the page's tests: where the embedded track lies in memory, so that a test
// can damage it before MORVANE is pressed.
extern "C" EMSCRIPTEN_KEEPALIVE const unsigned char* web_test_music_bytes() {
  return find_asset(asset_music).data;
}
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t web_test_music_size() { return find_asset(asset_music).size; }
