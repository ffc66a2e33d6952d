/*
 * Reads and writes the four-byte MPEG audio frame header field by field. Reads the
 * side-information fields that say where a frame's main data starts and how long it is. Walks a
 * stream by each header's computed size. bitrate_kbps and sample_rate give 0 for anything but
 * MPEG-1 Layer III, so frame_bytes is 0 for such headers and walk_mp3_frames stops there.
 */
#include "mp3_frames.h"

namespace {

// Reads bits most significant first, as the side information is packed.
struct BitReader {
  const uint8_t* data;
  // Counts bits, not bytes, from the start of data.
  size_t pos = 0;
  int read(int bits) {
    int v = 0;
    // Each step shifts in bit 7 − pos % 8 of byte pos / 8, so the first bit read is the top bit of
    // the first byte.
    for (int i = 0; i < bits; ++i, ++pos) v = (v << 1) | ((data[pos / 8] >> (7 - pos % 8)) & 1);
    return v;
  }
};

}  // namespace

int Mp3Header::bitrate_kbps() const {
  static constexpr int test_rates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                         112, 128, 160, 192, 224, 256, 320, 0};
  // Entries 0 and 15 give 0, which frame_bytes treats as an unusable frame.
  return is_mpeg1_layer3() ? test_rates[bitrate_index] : 0;
}

int Mp3Header::sample_rate() const {
  static constexpr int test_rates[4] = {44100, 48000, 32000, 0};
  return is_mpeg1_layer3() ? test_rates[sample_rate_index] : 0;
}

int Mp3Header::frame_bytes() const {
  if (bitrate_kbps() == 0 || sample_rate() == 0) return 0;
  // At 128 kbit/s and 44100 Hz: 144000 × 128 / 44100 = 417 after integer division (417.96), so an
  // unpadded frame is 417 bytes and a padded one 418.
  return 144000 * bitrate_kbps() / sample_rate() + (padding ? 1 : 0);
}

Mp3Header parse_mp3_header(const uint8_t* b) {
  Mp3Header h;
  // Reads b[0] to b[3]; sync needs all 8 bits of the first byte plus the top 3 of the second.
  h.sync = b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
  h.version_bits = (b[1] >> 3) & 3;
  h.layer_bits = (b[1] >> 1) & 3;
  h.no_crc = (b[1] & 1) != 0;
  h.bitrate_index = (b[2] >> 4) & 15;
  h.sample_rate_index = (b[2] >> 2) & 3;
  h.padding = ((b[2] >> 1) & 1) != 0;
  h.private_bit = b[2] & 1;
  h.mode = (b[3] >> 6) & 3;
  h.mode_extension = (b[3] >> 4) & 3;
  h.copyright = (b[3] >> 3) & 1;
  h.original = (b[3] >> 2) & 1;
  h.emphasis = b[3] & 3;
  return h;
}

void write_mp3_header(const Mp3Header& h, uint8_t* b) {
  // The sync bits are written as set whatever h.sync holds.
  b[0] = 0xFF;
  b[1] =
      static_cast<uint8_t>(0xE0 | (h.version_bits << 3) | (h.layer_bits << 1) | (h.no_crc ? 1 : 0));
  b[2] = static_cast<uint8_t>((h.bitrate_index << 4) | (h.sample_rate_index << 2) |
                              ((h.padding ? 1 : 0) << 1) | h.private_bit);
  b[3] = static_cast<uint8_t>((h.mode << 6) | (h.mode_extension << 4) | (h.copyright << 3) |
                              (h.original << 2) | h.emphasis);
}

Mp3SideInfo parse_side_info(const Mp3Header& h, const uint8_t* side_info) {
  BitReader r{side_info};
  const int channels = h.channels();
  Mp3SideInfo s;
  s.main_data_begin = r.read(9);
  // The private field is 5 bits wide for mono and 3 bits for two channels, so the fields after it
  // line up.
  r.read(channels == 1 ? 5 : 3);  // private bits
  r.read(4 * channels);           // scale factor selection
  for (int gr = 0; gr < 2; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      // Summed over both granules and every channel, this gives the frame's total main-data length
      // in bits.
      s.main_data_bits += r.read(12);  // part2_3_length
      int big_values = r.read(9);
      if (big_values > s.max_big_values) s.max_big_values = big_values;
      r.read(8 + 4);   // global gain, scale factor compression
      r.read(1 + 22);  // window switching flag and the fields it selects
      r.read(3);       // pre-emphasis, scale factor scale, count1 table
    }
  }
  return s;
}

Mp3Walk walk_mp3_frames(std::span<const uint8_t> stream) {
  Mp3Walk walk;
  size_t pos = 0;
  while (pos + 4 <= stream.size()) {
    Mp3Header h = parse_mp3_header(stream.data() + pos);
    int bytes = h.frame_bytes();
    // A zero size (invalid header) or a frame running past the end stops the walk without
    // recording that frame.
    if (bytes == 0 || pos + static_cast<size_t>(bytes) > stream.size()) break;
    walk.frames.push_back({pos, h});
    pos += static_cast<size_t>(bytes);
  }
  // Leftover bytes after the last whole frame leave complete false.
  walk.complete = pos == stream.size();
  return walk;
}
