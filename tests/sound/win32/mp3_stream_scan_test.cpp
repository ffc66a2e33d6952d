// The MP3 reading that the Windows decoder tells its codec with: plain byte
// arithmetic, so it is tried here natively on LAME's own files.
#include "sound/win32/mp3_stream_scan.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sound/mp3_fixture.h"

namespace {

struct HeaderCase {
  unsigned char bytes[4];
  bool valid;
  int version, rate, channels, bitrate_kbps;
  uint32_t frame_bytes, samples;
};

TEST(Mp3StreamScan, ReadsLayerThreeHeadersAndRefusesTheRest) {
  const HeaderCase cases[] = {
      {{0xff, 0xfb, 0x90, 0x44}, true, 1, 44100, 2, 128, 417, 1152},  // MPEG-1, 128 kbit/s, joint
                                                                      // stereo
      {{0xff, 0xfb, 0x92, 0x44}, true, 1, 44100, 2, 128, 418, 1152},  // the same, padded
      {{0xff, 0xfb, 0x94, 0xc4}, true, 1, 48000, 1, 128, 384, 1152},  // 48 kHz mono
      {{0xff, 0xf3, 0x80, 0x44}, true, 2, 22050, 2, 64, 208, 576},    // MPEG-2, 64 kbit/s
      {{0xff, 0xe3, 0x88, 0xc4}, true, 25, 8000, 1, 64, 576, 576},    // MPEG-2.5, 8 kHz
      {{0xff, 0xfd, 0x90, 0x44}, false, 0, 0, 0, 0, 0, 0},            // Layer II
      {{0xff, 0xfb, 0x00, 0x44}, false, 0, 0, 0, 0, 0, 0},            // free format
      {{0xff, 0xfb, 0xf0, 0x44}, false, 0, 0, 0, 0, 0, 0},            // bad bit rate
      {{0xff, 0xfb, 0x9c, 0x44}, false, 0, 0, 0, 0, 0, 0},            // reserved rate
      {{0xff, 0xeb, 0x90, 0x44}, false, 0, 0, 0, 0, 0, 0},            // reserved version
      {{0xfe, 0xfb, 0x90, 0x44}, false, 0, 0, 0, 0, 0, 0},            // no sync
  };
  for (const HeaderCase& c : cases) {
    Mp3FrameInfo frame;
    ASSERT_EQ(read_mp3_frame_header(c.bytes, 4, &frame), c.valid)
        << std::hex << int(c.bytes[1]) << int(c.bytes[2]);
    if (!c.valid) continue;
    EXPECT_EQ(frame.version, c.version);
    EXPECT_EQ(frame.rate, c.rate);
    EXPECT_EQ(frame.channels, c.channels);
    EXPECT_EQ(frame.bitrate_kbps, c.bitrate_kbps);
    EXPECT_EQ(frame.frame_bytes, c.frame_bytes);
    EXPECT_EQ(frame.samples, c.samples);
  }
  Mp3FrameInfo frame;
  EXPECT_FALSE(read_mp3_frame_header(cases[0].bytes, 3, &frame));
}

TEST(Mp3StreamScan, LameTagGivesTheGaplessLengthAndItsFrameIsSkipped) {
  const std::vector<unsigned char> mp3 = encode_tone_mp3({44100, 2, 1.3, 440.0});
  ASSERT_FALSE(mp3.empty());
  Mp3StreamLayout layout;
  ASSERT_TRUE(scan_mp3_stream(mp3.data(), mp3.size(), &layout));
  EXPECT_TRUE(layout.gapless);
  EXPECT_EQ(layout.total_samples, 57330u);  // 1.3 s at 44.1 kHz, as encoded
  EXPECT_GT(layout.encoder_delay, 0u);
  // The audio starts with the frame after the tag's.
  Mp3FrameInfo tag_frame;
  ASSERT_TRUE(read_mp3_frame_header(mp3.data(), mp3.size(), &tag_frame));
  EXPECT_EQ(layout.first_frame, tag_frame.frame_bytes);
  // libmpg123 gives exactly that many frames.
  EXPECT_EQ(decode_reference(mp3, 44100).size(), layout.total_samples * 2);
}

TEST(Mp3StreamScan, Id3TagAndNoiseBeforeTheFirstFrameAreSkipped) {
  const std::vector<unsigned char> tone = encode_tone_mp3({44100, 1, 0.3, 330.0});
  Mp3StreamLayout plain;
  ASSERT_TRUE(scan_mp3_stream(tone.data(), tone.size(), &plain));
  // An ID3v2 tag of 300 bytes (size in 7-bit bytes) holding a false sync, then
  // stray bytes that look like a header but are not followed by a frame.
  std::vector<unsigned char> tagged = {'I', 'D', '3', 4, 0, 0, 0, 0, 2, 44};
  tagged.resize(10 + 300, 0);
  tagged[100] = 0xff;
  tagged[101] = 0xfb;
  tagged[102] = 0x90;
  tagged.insert(tagged.end(), {0x00, 0xff, 0xfb, 0x90, 0x44, 0x12});
  const size_t prefix = tagged.size();
  tagged.insert(tagged.end(), tone.begin(), tone.end());
  Mp3StreamLayout layout;
  ASSERT_TRUE(scan_mp3_stream(tagged.data(), tagged.size(), &layout));
  EXPECT_EQ(layout.first_frame, prefix + plain.first_frame);
  EXPECT_EQ(layout.total_samples, plain.total_samples);
  EXPECT_EQ(layout.frame.channels, 1);
}

TEST(Mp3StreamScan, BytesWithoutLayerThreeAudioAreRefused) {
  const std::vector<std::vector<unsigned char>> cases = {
      {},
      std::vector<unsigned char>(4000, 0),
      {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5},
      // One Layer II header alone.
      {0xff, 0xfd, 0x90, 0x44, 0, 0, 0, 0},
  };
  for (const auto& bytes : cases) {
    Mp3StreamLayout layout;
    EXPECT_FALSE(scan_mp3_stream(bytes.data(), bytes.size(), &layout)) << bytes.size();
  }
}

TEST(Mp3StreamScan, FindsTheNextIntactFrameAfterDamage) {
  const std::vector<unsigned char> tone = encode_tone_mp3({44100, 2, 0.5, 440.0});
  Mp3StreamLayout layout;
  ASSERT_TRUE(scan_mp3_stream(tone.data(), tone.size(), &layout));
  const size_t second = layout.first_frame + layout.frame.frame_bytes;
  // From anywhere inside the first audio frame, the next frame is the second.
  EXPECT_EQ(find_mp3_frame(tone.data(), tone.size(), layout.first_frame + 1, &layout.frame),
            second);
  std::vector<unsigned char> damaged = tone;
  damaged[second] = 0x12;  // the second frame's header is gone
  Mp3FrameInfo third;
  ASSERT_TRUE(read_mp3_frame_header(tone.data() + second, 4, &third));
  EXPECT_EQ(find_mp3_frame(damaged.data(), damaged.size(), layout.first_frame + 1, &layout.frame),
            second + third.frame_bytes);
  EXPECT_EQ(find_mp3_frame(tone.data(), tone.size(), tone.size() - 2, &layout.frame), tone.size());
}

}  // namespace
