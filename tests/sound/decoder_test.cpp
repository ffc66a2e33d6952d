// Every decoder backend of this build against its manual (sound/decoder.h):
// libmpg123's own decoding of the same bytes, reached by another path, is the
// reference for the samples.
#include <gtest/gtest.h>

#include <algorithm>

#include "sound/decoder.h"
#include "sound/mpg123/mpg123_decoder.h"
#include "tests/sound/mp3_fixture.h"

namespace {

constexpr long mix_rate = 44100;

// Everything the decoder gives, in reads of `chunk` frames.
std::vector<int16_t> decode_all(const SoundDecoder& decoder, void* instance, uint32_t chunk) {
  std::vector<int16_t> samples;
  std::vector<int16_t> buffer(static_cast<size_t>(chunk) * 2);
  for (int reads = 0; reads < 100000; ++reads) {
    uint32_t decoded = 0;
    const DecodeStatus status = decoder.read(instance, buffer.data(), chunk, &decoded);
    EXPECT_LE(decoded, chunk);
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + static_cast<long>(decoded) * 2);
    if (status == DecodeStatus::finished) return samples;
  }
  ADD_FAILURE() << "the decoder never finished";
  return samples;
}

class Decoder : public ::testing::TestWithParam<const SoundDecoder*> {
 protected:
  const SoundDecoder& decoder() const { return *GetParam(); }
};

TEST_P(Decoder, GivesTheDecodingAtTheMixingRateAndTellsTheDatasOwnFormat) {
  for (const ToneSpec& tone : {ToneSpec{44100, 2, 0.8, 440.0}, ToneSpec{32000, 1, 0.6, 330.0},
                               ToneSpec{22050, 2, 0.5, 550.0}}) {
    SCOPED_TRACE(::testing::Message() << tone.rate << " Hz, " << tone.channels << " channel(s)");
    const auto mp3 = encode_tone_mp3(tone);
    const auto reference = decode_reference(mp3, mix_rate);
    SoundError error = SoundError::none;
    void* instance = decoder().open(mp3.data(), mp3.size(), mix_rate, &error);
    ASSERT_NE(instance, nullptr);
    const SoundFormat format = decoder().format(instance);
    EXPECT_EQ(format.rate, tone.rate);
    EXPECT_EQ(format.channels, tone.channels);
    const auto decoded = decode_all(decoder(), instance, 1000);
    decoder().close(instance);
    EXPECT_EQ(decoded, reference);
  }
}

// Junk sixteen times longer than the 1 KiB after which libmpg123 gives up by
// default: the music after it is still decoded, and matches the undamaged
// decoding to its last sample.
TEST_P(Decoder, GoesOnAfterDamageInTheMiddle) {
  const auto mp3 = encode_tone_mp3({44100, 2, 2.0, 440.0});
  const auto reference = decode_reference(mp3, mix_rate);
  const auto damaged = with_junk_in_the_middle(mp3, 16384);
  SoundError error = SoundError::none;
  void* instance = decoder().open(damaged.data(), damaged.size(), mix_rate, &error);
  ASSERT_NE(instance, nullptr);
  const auto decoded = decode_all(decoder(), instance, 4096);
  decoder().close(instance);
  // At most the two frames the junk cut into are lost.
  const size_t lost_at_most = 2 * 1152 * 2;
  ASSERT_GE(decoded.size() + lost_at_most, reference.size())
      << "the music after the damage is missing";
  const size_t tail = static_cast<size_t>(mix_rate) * 2 / 2;  // the last half second
  EXPECT_TRUE(std::equal(reference.end() - static_cast<long>(tail), reference.end(),
                         decoded.end() - static_cast<long>(tail)))
      << "the end of the music differs";
}

TEST_P(Decoder, RefusesBytesThatAreNoMpegAudio) {
  const std::vector<unsigned char> zeros(8192, 0);
  const std::string text_string(8192, 'x');
  const std::vector<unsigned char> text(text_string.begin(), text_string.end());
  for (const auto* bytes : {&zeros, &text}) {
    SoundError error = SoundError::none;
    EXPECT_EQ(decoder().open(bytes->data(), bytes->size(), mix_rate, &error), nullptr);
    EXPECT_EQ(error, SoundError::unsupported_format);
  }
}

INSTANTIATE_TEST_SUITE_P(ThisBuild, Decoder, ::testing::Values(&mpg123_memory_decoder),
                         [](const auto& param_info) {
                           return std::string(param_info.param->name);
                         });

}  // namespace
