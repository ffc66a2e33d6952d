#include "mp3_repack.h"

#include <string>

#include "mp3_frames.h"

std::vector<uint8_t> repack_padded(std::span<const uint8_t> stream, size_t keep_frames) {
  Mp3Walk walk = walk_mp3_frames(stream);
  if (walk.frames.empty() || !walk.complete)
    throw RepackError("not a whole MPEG-1 Layer III stream");
  const Mp3Header first = walk.frames.front().header;
  for (const Mp3Frame& f : walk.frames) {
    const Mp3Header& h = f.header;
    if (!h.no_crc || h.bitrate_index != first.bitrate_index ||
        h.sample_rate_index != first.sample_rate_index || h.mode != first.mode) {
      throw RepackError("frames differ in rate, mode or CRC");
    }
  }
  if (first.mode != 1) throw RepackError("only joint stereo streams are repacked");

  Mp3Header padded_header = first;
  padded_header.padding = true;
  const size_t frame_bytes = static_cast<size_t>(padded_header.frame_bytes());
  const size_t head_bytes = 4 + static_cast<size_t>(first.side_info_bytes());
  const size_t area_bytes = frame_bytes - head_bytes;
  const size_t count = walk.frames.size();

  std::vector<uint8_t> out(count * frame_bytes, 0);
  size_t old_area_start = 0;  // where each frame's data area begins in the joined old areas
  size_t shift = 0;           // short frames so far: how far the new stream runs ahead
  size_t used_until = 0;      // end of the data already placed in the new joined areas
  // Bytes of the joined data areas, old layout, so main_data_begin can be followed back.
  std::vector<uint8_t> joined;
  joined.reserve(count * area_bytes);
  for (const Mp3Frame& f : walk.frames) {
    const size_t bytes = static_cast<size_t>(f.header.frame_bytes());
    joined.insert(joined.end(), stream.begin() + static_cast<std::ptrdiff_t>(f.offset + head_bytes),
                  stream.begin() + static_cast<std::ptrdiff_t>(f.offset + bytes));
  }

  for (size_t k = 0; k < count; ++k) {
    const Mp3Frame& f = walk.frames[k];
    const uint8_t* src = stream.data() + f.offset;
    uint8_t* dst = out.data() + k * frame_bytes;
    const Mp3SideInfo side = parse_side_info(f.header, src + 4);
    const size_t old_area = static_cast<size_t>(f.header.frame_bytes()) - head_bytes;

    if (static_cast<size_t>(side.main_data_begin) > old_area_start) {
      throw RepackError("frame " + std::to_string(k) + " points before the stream");
    }
    const size_t data_start = old_area_start - static_cast<size_t>(side.main_data_begin);
    const size_t data_bits = static_cast<size_t>(side.main_data_bits);
    const size_t data_bytes = (data_bits + 7) / 8;
    if (data_start + data_bytes > old_area_start + old_area) {
      throw RepackError("frame " + std::to_string(k) + " has more data than its frame holds");
    }

    // Header and side information, unchanged except for the padding bit (and see below).
    Mp3Header h = f.header;
    h.padding = true;
    if (h.mode_extension & 1) throw RepackError("intensity stereo is not expected");
    if (k == 0 && h.mode_extension != 0) {
      // A frame without any coded values decodes to silence whatever the stereo mode says,
      // so its mid/side flag can be cleared; the stream then opens with the usual header.
      if (data_bits != 0) throw RepackError("the first frame is not silent");
      h.mode_extension = 0;
    }
    write_mp3_header(h, dst);
    std::copy(src + 4, src + head_bytes, dst + 4);

    // The frame's own data, moved along with the frames before it; everything around it stays
    // zero, which also drops whatever the encoder wrote into the unused bytes.
    const size_t new_start = data_start + shift;
    if (new_start < used_until || new_start + data_bytes > (k + 1) * area_bytes) {
      throw RepackError("frame " + std::to_string(k) + " does not fit the padded layout");
    }
    for (size_t i = 0; i < data_bytes; ++i) {
      uint8_t byte = joined[data_start + i];
      if (i + 1 == data_bytes && data_bits % 8 != 0)
        byte &= static_cast<uint8_t>(0xFF << (8 - data_bits % 8));
      const size_t at = new_start + i;
      out[(at / area_bytes) * frame_bytes + head_bytes + at % area_bytes] = byte;
    }
    used_until = new_start + data_bytes;

    old_area_start += old_area;
    if (old_area < area_bytes) shift += area_bytes - old_area;
  }

  if (keep_frames != 0) {
    if (keep_frames > count) throw RepackError("the encoder gave fewer frames than needed");
    out.resize(keep_frames * frame_bytes);
  }
  return out;
}
