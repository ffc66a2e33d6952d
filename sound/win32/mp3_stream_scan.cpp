#include "sound/win32/mp3_stream_scan.h"

#include <cstring>

namespace {

// kbit/s by [MPEG-1 or not][bitrate index], Layer III.
constexpr int bitrates[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
constexpr int mpeg1_rates[3] = {44100, 48000, 32000};

uint32_t read_be32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

bool same_layout(const Mp3FrameInfo& a, const Mp3FrameInfo& b) {
  return a.version == b.version && a.rate == b.rate && a.channels == b.channels;
}

size_t skip_id3v2(const unsigned char* data, size_t size) {
  if (size < 10 || std::memcmp(data, "ID3", 3) != 0) return 0;
  // Four 7-bit bytes of size, then a footer of 10 more when its flag is set.
  const size_t body = static_cast<size_t>(data[6] & 0x7f) << 21 |
                      static_cast<size_t>(data[7] & 0x7f) << 14 |
                      static_cast<size_t>(data[8] & 0x7f) << 7 | (data[9] & 0x7f);
  const size_t total = 10 + body + ((data[5] & 0x10) != 0 ? 10 : 0);
  return total <= size ? total : size;
}

// A Xing or Info header with a LAME tag in the frame at `frame`: the frame
// count and the encoder's delay and padding.
bool read_lame_tag(const unsigned char* frame, const Mp3FrameInfo& info, Mp3StreamLayout* layout) {
  // Side information follows the header: 32 or 17 bytes for MPEG-1, 17 or 9 otherwise.
  const size_t side =
      info.version == 1 ? (info.channels == 2 ? 32 : 17) : (info.channels == 2 ? 17 : 9);
  size_t at = 4 + side;
  if (at + 8 > info.frame_bytes) return false;
  if (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0)
    return false;
  const uint32_t flags = read_be32(frame + at + 4);
  at += 8;
  uint32_t frames = 0;
  if ((flags & 1) != 0) {
    if (at + 4 > info.frame_bytes) return false;
    frames = read_be32(frame + at);
    at += 4;
  }
  if ((flags & 2) != 0) at += 4;    // byte count
  if ((flags & 4) != 0) at += 100;  // seek table
  if ((flags & 8) != 0) at += 4;    // quality
  // The LAME extension: nine bytes of encoder name, then at +21 twelve bits of
  // delay and twelve of padding.
  if (at + 24 > info.frame_bytes || (flags & 1) == 0)
    return true;  // a frame to skip, nothing to trim
  if (std::memcmp(frame + at, "LAME", 4) != 0 && std::memcmp(frame + at, "Lavc", 4) != 0 &&
      std::memcmp(frame + at, "Lavf", 4) != 0) {
    return true;
  }
  const unsigned char* gap = frame + at + 21;
  const uint32_t delay = static_cast<uint32_t>(gap[0]) << 4 | gap[1] >> 4;
  const uint32_t padding = static_cast<uint32_t>(gap[1] & 0x0f) << 8 | gap[2];
  const uint64_t coded = static_cast<uint64_t>(frames) * info.samples;
  if (delay + padding > coded) return true;
  layout->gapless = true;
  layout->encoder_delay = delay;
  layout->encoder_padding = padding;
  layout->total_samples = coded - delay - padding;
  return true;
}

}  // namespace

bool read_mp3_frame_header(const unsigned char* bytes, size_t available, Mp3FrameInfo* frame) {
  if (available < 4 || bytes[0] != 0xff || (bytes[1] & 0xe0) != 0xe0) return false;
  const int version_bits = (bytes[1] >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  const int layer_bits = (bytes[1] >> 1) & 3;    // 1 Layer III
  const int bitrate_index = bytes[2] >> 4;
  const int rate_index = (bytes[2] >> 2) & 3;
  if (version_bits == 1 || layer_bits != 1 || bitrate_index == 0 || bitrate_index == 15 ||
      rate_index == 3) {
    return false;
  }
  Mp3FrameInfo f;
  f.version = version_bits == 3 ? 1 : (version_bits == 2 ? 2 : 25);
  f.rate = mpeg1_rates[rate_index] / (f.version == 1 ? 1 : (f.version == 2 ? 2 : 4));
  f.channels = (bytes[3] >> 6) == 3 ? 1 : 2;
  f.bitrate_kbps = bitrates[f.version == 1 ? 0 : 1][bitrate_index];
  f.samples = f.version == 1 ? 1152 : 576;
  const uint32_t padding = (bytes[2] >> 1) & 1;
  f.frame_bytes = static_cast<uint32_t>(f.samples / 8 * 1000 * f.bitrate_kbps / f.rate) + padding;
  *frame = f;
  return true;
}

size_t find_mp3_frame(const unsigned char* data, size_t size, size_t from,
                      const Mp3FrameInfo* like) {
  for (size_t at = from; at + 4 <= size; ++at) {
    Mp3FrameInfo here;
    if (!read_mp3_frame_header(data + at, size - at, &here)) continue;
    if (like != nullptr && !same_layout(here, *like)) continue;
    const size_t next = at + here.frame_bytes;
    if (next > size) continue;
    if (next == size) return at;
    Mp3FrameInfo following;
    if (read_mp3_frame_header(data + next, size - next, &following) && same_layout(here, following))
      return at;
  }
  return size;
}

bool scan_mp3_stream(const unsigned char* data, size_t size, Mp3StreamLayout* layout) {
  *layout = Mp3StreamLayout{};
  const size_t first = find_mp3_frame(data, size, skip_id3v2(data, size), nullptr);
  if (first >= size) return false;
  Mp3FrameInfo frame;
  read_mp3_frame_header(data + first, size - first, &frame);
  size_t audio = first;
  if (read_lame_tag(data + first, frame, layout)) {
    // The tag's frame is silence by design: the codec never sees it.
    audio = find_mp3_frame(data, size, first + frame.frame_bytes, &frame);
    if (audio >= size) return false;
  }
  layout->first_frame = audio;
  layout->frame = frame;
  return true;
}
