/*
 * Builds the material the sound tests compare against. encode_tone_mp3 turns a sine tone into MP3
 * with LAME, and with_junk_in_the_middle splices non-audio bytes into such data. decode_reference
 * decodes MP3 bytes through libmpg123's feed interface into interleaved 16-bit stereo at a given
 * rate. The remaining helpers convert frames to milliseconds, make temp paths, read the raw files
 * SDL's disk driver writes, and pick that driver through environment variables. The only state
 * shared between calls is the path counter.
 */
#include "tests/sound/mp3_fixture.h"

#include <gtest/gtest.h>
#include <lame/lame.h>
#include <mpg123.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

std::vector<unsigned char> encode_tone_mp3(const ToneSpec& tone) {
  // Truncates, so 0.3 s at 44100 Hz gives 13230 frames.
  const int frames = static_cast<int>(tone.seconds * tone.rate);
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * tone.channels);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / tone.rate;
    for (int c = 0; c < tone.channels; ++c) {
      // Left channel at the tone's frequency, right at 1.5 times it; amplitude 12000 leaves
      // headroom below 32767.
      const double f = tone.frequency * (c == 0 ? 1.0 : 1.5);
      pcm[static_cast<size_t>(i) * tone.channels + c] =
          static_cast<int16_t>(12000.0 * std::sin(2.0 * std::numbers::pi * f * t));
    }
  }
  lame_t lame = lame_init();
  lame_set_in_samplerate(lame, tone.rate);
  lame_set_out_samplerate(lame, tone.rate);
  lame_set_num_channels(lame, tone.channels);
  lame_set_mode(lame, tone.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, 128);
  lame_set_quality(lame, 5);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    ADD_FAILURE() << "LAME refused the tone's parameters";
    return {};
  }
  // A quarter more than one byte per frame plus 7200 covers LAME's worst case; the extra 16384
  // leaves room for the flush.
  std::vector<unsigned char> mp3(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
  // Stereo input goes in interleaved. Mono passes the same buffer as both left and right.
  int length = tone.channels == 2
                   ? lame_encode_buffer_interleaved(lame, pcm.data(), frames, mp3.data(),
                                                    static_cast<int>(mp3.size()))
                   : lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, mp3.data(),
                                        static_cast<int>(mp3.size()));
  // The flush writes the frames LAME still holds into the space after what was already encoded.
  length += lame_encode_flush(lame, mp3.data() + length, static_cast<int>(mp3.size()) - length);
  mp3.resize(static_cast<size_t>(length));
  // The first frame was left as room for the LAME tag (delay and length for gapless decoding).
  unsigned char tag[4096];
  const size_t tag_size = lame_get_lametag_frame(lame, tag, sizeof tag);
  // The tag only overwrites the start if it fits inside the encoded data.
  if (tag_size > 0 && tag_size <= mp3.size()) std::copy(tag, tag + tag_size, mp3.begin());
  lame_close(lame);
  return mp3;
}

std::vector<unsigned char> with_junk_in_the_middle(const std::vector<unsigned char>& mp3,
                                                   size_t junk_bytes) {
  static const char pattern[] = "no audio here; ";  // no byte of it can start a frame header
  // The split is at half the byte count rather than on a frame boundary, so the junk cuts into a
  // frame.
  std::vector<unsigned char> damaged(mp3.begin(), mp3.begin() + static_cast<long>(mp3.size() / 2));
  for (size_t i = 0; i < junk_bytes; ++i)
    damaged.push_back(static_cast<unsigned char>(pattern[i % (sizeof pattern - 1)]));
  damaged.insert(damaged.end(), mp3.begin() + static_cast<long>(mp3.size() / 2), mp3.end());
  return damaged;
}

std::vector<int16_t> decode_reference(const std::vector<unsigned char>& mp3, long rate) {
  std::vector<int16_t> samples;
  mpg123_init();
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // Allowing only this rate and signed 16-bit stereo makes libmpg123 convert mono data and other
  // rates.
  mpg123_format_none(handle);
  mpg123_format(handle, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(handle);
  unsigned char out[16384];
  size_t bytes = 0;
  // All bytes are fed at once. Later calls pass no input and drain output until more is needed,
  // decoding is done, or an error occurs.
  int result = mpg123_decode(handle, mp3.data(), mp3.size(), out, sizeof out, &bytes);
  for (;;) {
    const auto* decoded = reinterpret_cast<const int16_t*>(out);
    // The byte count halves into 16-bit samples.
    samples.insert(samples.end(), decoded, decoded + bytes / 2);
    if (result == MPG123_ERR || result == MPG123_NEED_MORE || result == MPG123_DONE) break;
    result = mpg123_decode(handle, nullptr, 0, out, sizeof out, &bytes);
  }
  EXPECT_NE(result, MPG123_ERR) << mpg123_strerror(handle);
  mpg123_delete(handle);
  return samples;
}

uint32_t frames_to_ms(uint64_t frames, uint32_t rate) {
  // For example, 66150 frames at 44100 Hz give 1500 ms. The 64-bit product keeps long sounds from
  // overflowing.
  return static_cast<uint32_t>(frames * 1000 / rate);
}

std::string unique_temp_path(const std::string& stem) {
  // The atomic counter separates calls from several threads; the process id separates processes.
  static std::atomic<int> counter{0};
  return ::testing::TempDir() + "morvane-sound-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++) + "-" + stem;
}

std::vector<int16_t> read_raw_samples(const std::string& path) {
  std::vector<int16_t> samples;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return samples;
  int16_t block[8192];
  size_t count = 0;
  // fread counts whole elements, so a trailing odd byte is dropped.
  while ((count = std::fread(block, sizeof block[0], 8192, file)) > 0) {
    samples.insert(samples.end(), block, block + count);
  }
  std::fclose(file);
  return samples;
}

void use_sdl_driver(const char* driver, const std::string& disk_file, int disk_delay_ms) {
  // Overwrites any earlier choice. An empty file or a negative delay unsets the variable so SDL's
  // default applies.
  setenv("SDL_AUDIODRIVER", driver, 1);
  if (disk_file.empty()) {
    unsetenv("SDL_DISKAUDIOFILE");
  } else {
    setenv("SDL_DISKAUDIOFILE", disk_file.c_str(), 1);
  }
  if (disk_delay_ms < 0) {
    unsetenv("SDL_DISKAUDIODELAY");
  } else {
    setenv("SDL_DISKAUDIODELAY", std::to_string(disk_delay_ms).c_str(), 1);
  }
}
