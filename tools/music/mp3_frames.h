// Reading the pieces of an MPEG-1 Layer III stream that the repacker and the checks need:
// the four-byte frame header and the side information that locates each frame's audio data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct Mp3Header {
  bool sync = false;          // the 11 sync bits are all set
  int version_bits = 0;       // 3 = MPEG-1
  int layer_bits = 0;         // 1 = Layer III
  bool no_crc = false;        // protection bit set: no CRC follows the header
  int bitrate_index = 0;      // 9 = 128 kbit/s for MPEG-1 Layer III
  int sample_rate_index = 0;  // 0 = 44 100 Hz for MPEG-1
  bool padding = false;
  int private_bit = 0;
  int mode = 0;            // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  int mode_extension = 0;  // joint stereo: bit 1 mid/side, bit 0 intensity
  int copyright = 0;
  int original = 0;
  int emphasis = 0;

  bool is_mpeg1_layer3() const { return sync && version_bits == 3 && layer_bits == 1; }
  int bitrate_kbps() const;  // 0 when free or invalid
  int sample_rate() const;   // 0 when invalid
  int frame_bytes() const;   // 0 when the header does not describe a usable frame
  int channels() const { return mode == 3 ? 1 : 2; }
  int side_info_bytes() const { return channels() == 1 ? 17 : 32; }
};

Mp3Header parse_mp3_header(const uint8_t* bytes);
// Writes the fields back into the four header bytes.
void write_mp3_header(const Mp3Header& h, uint8_t* bytes);

// What the side information says about where a frame's audio data lies.
struct Mp3SideInfo {
  int main_data_begin = 0;  // bytes before this frame's data area where its data starts
  int main_data_bits = 0;   // sum of part2_3_length over both granules and all channels
  int max_big_values = 0;   // largest big_values of any granule/channel
};
Mp3SideInfo parse_side_info(const Mp3Header& h, const uint8_t* side_info);

struct Mp3Frame {
  size_t offset = 0;  // of the header in the stream
  Mp3Header header;
};

// Walks the stream frame by frame from its first byte. Stops at the first byte that does not
// start a valid MPEG-1 Layer III frame or where a frame would run past the end; `complete` says
// whether the walk ended exactly at the end of the stream.
struct Mp3Walk {
  std::vector<Mp3Frame> frames;
  bool complete = false;
};
Mp3Walk walk_mp3_frames(std::span<const uint8_t> stream);
