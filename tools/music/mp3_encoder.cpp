/*
 * Drives LAME to turn rendered stereo float PCM into a constant-bit-rate 128 kbit/s joint-stereo
 * Layer III stream, then hands that stream to the repacker. encode_mp3 configures one encoder,
 * feeds it in fixed chunks and flushes it. encode_asset_stream only chains that output into
 * repack_padded.
 */
#include "mp3_encoder.h"

#include <lame/lame.h>

#include <memory>
#include <stdexcept>

#include "mp3_repack.h"

namespace {
// At 44.1 test_pitches_hz this LAME version multiplies its input by 0.95; the inverse keeps unity
// gain, so the decoded track has the level the mastering gave it.
constexpr float undo_input_scale = 1.0f / 0.95f;
}  // namespace

std::vector<uint8_t> encode_mp3(const StereoBuffer& pcm) {
  // The deleter calls lame_close on every exit path, including the throws below.
  std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), &lame_close);
  if (!lame) throw std::runtime_error("lame_init failed");
  lame_global_flags* gf = lame.get();
  lame_set_num_channels(gf, 2);
  lame_set_in_samplerate(gf, 44100);
  lame_set_out_samplerate(gf, 44100);
  // Constant bit rate is required: repack_padded rejects frames whose bitrate index differs from
  // the first.
  lame_set_VBR(gf, vbr_off);
  lame_set_brate(gf, 128);
  // repack_padded accepts only joint stereo (mode 1).
  lame_set_mode(gf, JOINT_STEREO);
  lame_set_quality(gf, 2);
  // repack_padded requires every frame to carry no CRC.
  lame_set_error_protection(gf, 0);
  lame_set_copyright(gf, 0);
  lame_set_original(gf, 0);
  lame_set_extension(gf, 0);
  lame_set_emphasis(gf, 0);
  lame_set_bWriteVbrTag(gf, 0);            // no Xing/Info frame in front
  lame_set_write_id3tag_automatic(gf, 0);  // no ID3 tag at either end
  lame_set_scale(gf, undo_input_scale);
  if (lame_init_params(gf) < 0) throw std::runtime_error("lame_init_params failed");

  std::vector<uint8_t> out;
  const size_t chunk = 1152 * 16;
  // The size follows LAME's worst-case output bound of 1.25 × samples + 7200 bytes; for a chunk of
  // 18432 frames that is 23040 + 7200 = 30240 bytes.
  std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
  for (size_t at = 0; at < pcm.frames(); at += chunk) {
    const int n = static_cast<int>(std::min(chunk, pcm.frames() - at));
    int bytes = lame_encode_buffer_ieee_float(gf, pcm.left.data() + at, pcm.right.data() + at, n,
                                              buffer.data(), static_cast<int>(buffer.size()));
    if (bytes < 0) throw std::runtime_error("lame_encode_buffer_ieee_float failed");
    out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
  }
  // The flush emits frames still buffered inside the encoder; without it the end of the track
  // would be lost.
  int bytes = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
  if (bytes < 0) throw std::runtime_error("lame_encode_flush failed");
  out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
  return out;
}

std::vector<uint8_t> encode_asset_stream(const StereoBuffer& pcm, size_t frames) {
  // A frames value of 0 keeps every frame.
  return repack_padded(encode_mp3(pcm), frames);
}
