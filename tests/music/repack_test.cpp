// The repacker on a short encoded fixture: every frame padded to 418 bytes, the audio decoding
// bit for bit as before, the first header fixed, the encoder's text gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp_basics.h"
#include "mp3_decode.h"
#include "mp3_encoder.h"
#include "mp3_frames.h"
#include "mp3_repack.h"

namespace {

// Three seconds of chord and noise bursts: enough variety for the bit reservoir to work.
// `lead_in` frames of silence come first.
StereoBuffer fixture_pcm(size_t lead_in) {
  StereoBuffer b(lead_in + 3 * sample_rate_hz);
  Noise noise(7);
  for (size_t i = lead_in; i < b.frames(); ++i) {
    double t = static_cast<double>(i - lead_in) / sample_rate_hz;
    double chord = 0.2 * std::sin(2 * pi * 220 * t) + 0.15 * std::sin(2 * pi * 277.2 * t) +
                   0.1 * std::sin(2 * pi * 329.6 * t * (1 + 0.01 * std::sin(t * 5)));
    double burst = std::fmod(t, 0.33) < 0.05 ? 0.3 * noise.next() : 0.0;
    b.left[i] = static_cast<float>(chord + burst);
    b.right[i] = static_cast<float>(0.7 * chord - burst);
  }
  return b;
}

size_t count_text(const std::vector<uint8_t>& bytes, const char* text) {
  const size_t n = std::strlen(text);
  size_t count = 0;
  for (size_t i = 0; i + n <= bytes.size(); ++i)
    count += std::memcmp(bytes.data() + i, text, n) == 0;
  return count;
}

struct Fixture {
  std::vector<uint8_t> raw, packed;
  Fixture() {
    raw = encode_mp3(fixture_pcm(4000));
    packed = repack_padded(raw);
  }
};
const Fixture& fixture() {
  static const Fixture f;
  return f;
}

}  // namespace

TEST(Repack, TheEncoderAloneGivesMixedFrameSizes) {
  // The precondition for everything else here: without the repack, frames are not all 418.
  Mp3Walk walk = walk_mp3_frames(fixture().raw);
  ASSERT_TRUE(walk.complete);
  auto short_frames = std::count_if(walk.frames.begin(), walk.frames.end(), [](const Mp3Frame& f) {
    return f.header.frame_bytes() == 417;
  });
  EXPECT_GT(short_frames, 0);
  EXPECT_LT(static_cast<size_t>(short_frames), walk.frames.size());
}

TEST(Repack, EveryFrameIsPaddedAndTheSideInformationIsKept) {
  Mp3Walk raw = walk_mp3_frames(fixture().raw);
  Mp3Walk packed = walk_mp3_frames(fixture().packed);
  ASSERT_TRUE(packed.complete);
  ASSERT_EQ(packed.frames.size(), raw.frames.size());
  EXPECT_EQ(fixture().packed.size(), raw.frames.size() * 418);
  for (size_t k = 0; k < packed.frames.size(); ++k) {
    const uint8_t* a = fixture().raw.data() + raw.frames[k].offset;
    const uint8_t* b = fixture().packed.data() + packed.frames[k].offset;
    EXPECT_TRUE(packed.frames[k].header.padding) << k;
    EXPECT_EQ(packed.frames[k].offset, k * 418);
    EXPECT_EQ(std::memcmp(a + 4, b + 4, 32), 0) << "side information of frame " << k;
  }
}

TEST(Repack, AudioDecodesBitForBitTheSame) {
  DecodedStream before = decode_mp3(fixture().raw);
  DecodedStream after = decode_mp3(fixture().packed);
  ASSERT_FALSE(before.decode_error);
  ASSERT_FALSE(after.decode_error);
  EXPECT_EQ(after.messages, "");
  ASSERT_EQ(after.frames(), before.frames());
  ASSERT_GT(after.frames(), 3u * sample_rate_hz);
  EXPECT_TRUE(after.left == before.left);
  EXPECT_TRUE(after.right == before.right);
}

TEST(Repack, AppendingBytesInsteadWouldCorruptTheAudio) {
  // Shows why the data has to move: padding short frames in place shifts what later frames
  // point back to, and the decoded audio changes.
  std::vector<uint8_t> naive;
  for (const Mp3Frame& f : walk_mp3_frames(fixture().raw).frames) {
    const size_t n = static_cast<size_t>(f.header.frame_bytes());
    naive.insert(naive.end(), fixture().raw.begin() + static_cast<long>(f.offset),
                 fixture().raw.begin() + static_cast<long>(f.offset + n));
    if (n == 417) {
      naive[naive.size() - 417 + 2] |= 0x02;
      naive.push_back(0);
    }
  }
  DecodedStream good = decode_mp3(fixture().packed);
  DecodedStream bad = decode_mp3(naive);
  EXPECT_FALSE(bad.left == good.left && bad.right == good.right);
}

TEST(Decoder, ComplaintsAreHeard) {
  // The clean-decode checks rely on the library's messages reaching us: a stream that starts
  // in the middle (its first frame points back into data that is not there) with junk inside
  // must produce some.
  const auto& packed = fixture().packed;
  std::vector<uint8_t> broken(packed.begin() + 20 * 418, packed.end());
  broken.insert(broken.begin() + 30 * 418 + 100, 77, 0x55);
  DecodedStream d = decode_mp3(broken);
  EXPECT_NE(d.messages, "");
  DecodedStream clean = decode_mp3(packed);
  EXPECT_EQ(clean.messages, "");
}

TEST(Repack, FirstHeaderReadsTheUsualBytesAndTheEncoderTextIsGone) {
  const auto& raw = fixture().raw;
  const auto& packed = fixture().packed;
  // The encoder's own first frame: silent, unpadded, often flagged mid/side.
  EXPECT_FALSE(parse_mp3_header(raw.data()).padding);
  EXPECT_EQ(packed[0], 0xFF);
  EXPECT_EQ(packed[1], 0xFB);
  EXPECT_EQ(packed[2], 0x92);
  EXPECT_EQ(packed[3], 0x40);
  EXPECT_GT(count_text(raw, "LAME") + count_text(raw, "Lavc"), 0u);
  EXPECT_EQ(count_text(packed, "LAME"), 0u);
  EXPECT_EQ(count_text(packed, "3.100"), 0u);
}

TEST(Repack, KeepsTheFramesAskedFor) {
  std::vector<uint8_t> cut = repack_padded(fixture().raw, 10);
  EXPECT_EQ(cut.size(), 10u * 418);
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), fixture().packed.begin()));
  const size_t total = walk_mp3_frames(fixture().raw).frames.size();
  EXPECT_THROW(repack_padded(fixture().raw, total + 1), RepackError);
}

TEST(Repack, RefusesWhatItCannotRepackFaithfully) {
  // Not a whole stream.
  std::vector<uint8_t> torn(fixture().raw.begin(), fixture().raw.end() - 100);
  EXPECT_THROW(repack_padded(torn), RepackError);
  EXPECT_THROW(repack_padded(std::vector<uint8_t>(1000, 0)), RepackError);

  // A first frame that carries audio cannot have its mid/side flag cleared.
  std::vector<uint8_t> loud = encode_mp3(fixture_pcm(0));
  Mp3Header first = parse_mp3_header(loud.data());
  ASSERT_GT(parse_side_info(first, loud.data() + 4).main_data_bits, 0);
  first.mode_extension = 2;
  write_mp3_header(first, loud.data());
  EXPECT_THROW(repack_padded(loud), RepackError);

  // Intensity stereo is never expected from our encoder settings.
  std::vector<uint8_t> intensity = fixture().raw;
  const size_t at = walk_mp3_frames(intensity).frames.at(3).offset;
  Mp3Header h = parse_mp3_header(intensity.data() + at);
  ASSERT_TRUE(h.is_mpeg1_layer3());
  h.mode_extension = 1;
  write_mp3_header(h, intensity.data() + at);
  EXPECT_THROW(repack_padded(intensity), RepackError);
}

TEST(Mp3Header, FieldsRoundTrip) {
  const uint8_t bytes[4] = {0xFF, 0xFB, 0x92, 0x64};
  Mp3Header h = parse_mp3_header(bytes);
  EXPECT_TRUE(h.is_mpeg1_layer3());
  EXPECT_TRUE(h.no_crc);
  EXPECT_EQ(h.bitrate_kbps(), 128);
  EXPECT_EQ(h.sample_rate(), 44100);
  EXPECT_TRUE(h.padding);
  EXPECT_EQ(h.mode, 1);
  EXPECT_EQ(h.mode_extension, 2);
  EXPECT_EQ(h.original, 1);
  EXPECT_EQ(h.frame_bytes(), 418);
  uint8_t back[4];
  write_mp3_header(h, back);
  EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
  h.padding = false;
  EXPECT_EQ(h.frame_bytes(), 417);
  const uint8_t junk[4] = {0xFF, 0xFB, 0xF2, 0x40};  // bit-rate index 15 is invalid
  EXPECT_EQ(parse_mp3_header(junk).frame_bytes(), 0);
}
