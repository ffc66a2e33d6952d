// The embedded soundtrack as the build wrote it: its frames, how libmpg123 decodes it, and
// whether the decoded audio is the synthesised track, placed where the show expects it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "dsp_basics.h"
#include "mastering.h"
#include "mp3_decode.h"
#include "mp3_encoder.h"
#include "mp3_frames.h"
#include "renderer.h"
#include "tempo_map.h"

namespace {

constexpr double show_cuts[] = {14.0, 25.5,  49.7,  59.4,  70.2,  85.8,
                                93.7, 109.6, 115.0, 120.0, 125.0, 137.0};

// Reading, decoding and rendering take seconds, so every test shares one copy of each.
const std::vector<uint8_t>& asset() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(MUSIC_ASSET_PATH, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}
const DecodedStream& decoded() {
  static const DecodedStream d = decode_mp3(asset());
  return d;
}
const StereoBuffer& rendered() {
  static const StereoBuffer pcm = render_track();
  return pcm;
}

double rms_db(const std::vector<float>& s, double from_s, double to_s) {
  const size_t a = static_cast<size_t>(from_s * sample_rate_hz),
               b = static_cast<size_t>(to_s * sample_rate_hz);
  double sum = 0.0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
  return 10.0 * std::log10(std::max(sum / static_cast<double>(b - a), 1e-30));
}

}  // namespace

TEST(TrackStream, EveryFrameHasTheAssetsHeader) {
  const auto& bytes = asset();
  ASSERT_EQ(bytes.size(), 2342890u) << "asset missing or of the wrong size: " << MUSIC_ASSET_PATH;
  ASSERT_EQ(bytes[0], 0xFF);
  ASSERT_EQ(bytes[1], 0xFB);
  ASSERT_EQ(bytes[2], 0x92);
  ASSERT_EQ(bytes[3], 0x40);
  Mp3Walk walk = walk_mp3_frames(bytes);
  EXPECT_TRUE(walk.complete);
  ASSERT_EQ(walk.frames.size(), 5605u);
  int mid_side = 0;
  for (size_t k = 0; k < walk.frames.size(); ++k) {
    const Mp3Header& h = walk.frames[k].header;
    SCOPED_TRACE("frame " + std::to_string(k));
    ASSERT_EQ(walk.frames[k].offset, k * 418);
    EXPECT_TRUE(h.sync);
    EXPECT_EQ(h.version_bits, 3);  // MPEG-1
    EXPECT_EQ(h.layer_bits, 1);    // Layer III
    EXPECT_TRUE(h.no_crc);
    EXPECT_EQ(h.bitrate_kbps(), 128);
    EXPECT_EQ(h.sample_rate(), 44100);
    EXPECT_TRUE(h.padding);
    EXPECT_EQ(h.private_bit, 0);
    EXPECT_EQ(h.mode, 1);  // joint stereo
    EXPECT_TRUE(h.mode_extension == 0 || h.mode_extension == 2) << h.mode_extension;
    EXPECT_EQ(h.copyright, 0);
    EXPECT_EQ(h.original, 0);
    EXPECT_EQ(h.emphasis, 0);
    EXPECT_EQ(h.frame_bytes(), 418);
    mid_side += h.mode_extension == 2;
  }
  // Joint stereo that is actually used: most frames of a wide mix still code mid/side.
  EXPECT_GT(mid_side, 1000);
  EXPECT_LT(mid_side, 5605);
}

TEST(TrackStream, CarriesNoTagsAndNoEncoderName) {
  const auto& bytes = asset();
  ASSERT_GE(bytes.size(), 418u);
  EXPECT_NE(std::memcmp(bytes.data(), "ID3", 3), 0);
  EXPECT_NE(std::memcmp(bytes.data() + bytes.size() - 128, "TAG", 3), 0);
  EXPECT_NE(std::memcmp(bytes.data() + 36, "Xing", 4), 0);
  EXPECT_NE(std::memcmp(bytes.data() + 36, "Info", 4), 0);
  for (const char* text : {"LAME", "Lavc", "Lavf", "3.100"}) {
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), text, text + std::strlen(text)), bytes.end())
        << text;
  }
}

TEST(TrackDecode, DecodesCleanlyToTheWholeLength) {
  const DecodedStream& d = decoded();
  EXPECT_FALSE(d.decode_error);
  EXPECT_EQ(d.messages, "") << "libmpg123 said: " << d.messages;
  EXPECT_EQ(d.rate, 44100);
  EXPECT_EQ(d.channels, 2);
  EXPECT_EQ(d.frames(), 6456960u);
}

TEST(TrackDecode, NothingClipsAndTruePeakStaysBelowMinusOneDb) {
  const DecodedStream& d = decoded();
  ASSERT_EQ(d.frames(), 6456960u);
  StereoBuffer b;
  b.left = d.left;
  b.right = d.right;
  const double limit = db_to_gain(-1.0);
  EXPECT_LT(sample_peak(b), limit);
  EXPECT_LT(true_peak_estimate(b), limit);
  EXPECT_NEAR(integrated_loudness(b), -14.0, 0.15);  // what a loudness meter reads off the player
  EXPECT_GT(sample_peak(b), db_to_gain(-6.0));       // and the track is not timid either
}

TEST(TrackDecode, IsTheSynthesisedTrackDelayedByTheEncoder) {
  const DecodedStream& d = decoded();
  const StereoBuffer& pcm = rendered();
  ASSERT_EQ(d.frames(), 6456960u);
  ASSERT_EQ(pcm.frames(), static_cast<size_t>(pcm_frames));

  // The lag that lines decoded and rendered audio up best, over a busy stretch.
  auto correlation = [&](int64_t lag) {
    double sum = 0.0;
    for (size_t i = 30 * sample_rate_hz; i < 32 * sample_rate_hz; ++i)
      sum += d.left[i] * pcm.left[i - static_cast<size_t>(lag)];
    return sum;
  };
  int64_t best = 0;
  for (int64_t lag = encoder_delay_frames - 600; lag <= encoder_delay_frames + 600; ++lag) {
    if (correlation(lag) > correlation(best)) best = lag;
  }
  EXPECT_EQ(best, encoder_delay_frames);

  // Signal-to-noise ratio and gain of the decoded audio against the rendered track.
  double signal = 0.0, noise = 0.0, cross = 0.0;
  for (size_t i = static_cast<size_t>(encoder_delay_frames); i < d.frames(); ++i) {
    const size_t j = i - static_cast<size_t>(encoder_delay_frames);
    for (int ch = 0; ch < 2; ++ch) {
      const double ref = ch ? pcm.right[j] : pcm.left[j];
      const double got = ch ? d.right[i] : d.left[i];
      signal += ref * ref;
      noise += (got - ref) * (got - ref);
      cross += got * ref;
    }
  }
  const double snr_db = 10.0 * std::log10(signal / noise);
  std::printf("decoded vs rendered: SNR %.1f dB, gain %.4f\n", snr_db, cross / signal);
  EXPECT_GT(snr_db, 12.0);
  EXPECT_NEAR(cross / signal, 1.0, 0.03);
}

TEST(TrackDecode, TheBuildsAssetIsExactlyWhatTheToolMakes) {
  EXPECT_TRUE(encode_asset_stream(rendered(), stream_frames) == asset());
}

TEST(TrackShape, QuietOpeningFullSectionsAndADecayToSilence) {
  const DecodedStream& d = decoded();
  ASSERT_EQ(d.frames(), 6456960u);
  const double opening = rms_db(d.left, 0.0, 4.0);
  const double tunnel = rms_db(d.left, 26.0, 49.0);
  const double rings = rms_db(d.left, 71.0, 85.0);
  const double breakdown = rms_db(d.left, 86.5, 93.0);
  const double closing = rms_db(d.left, 140.0, 146.0);
  EXPECT_LT(opening, tunnel - 15.0);
  EXPECT_LT(breakdown, std::min(tunnel, rings) - 3.0);
  EXPECT_LT(closing, std::min(tunnel, rings) - 8.0);
  EXPECT_LT(rms_db(d.left, 146.3, 146.416), -70.0);
  EXPECT_LT(rms_db(d.right, 146.3, 146.416), -70.0);
  EXPECT_LT(rms_db(d.left, 0.0, 0.02), -90.0);
}

TEST(TrackShape, EachCutIsHeardOnItsDownbeat) {
  // Every section opens with a cymbal (under the credits with a low thump as well). Its
  // high-band energy over the next 20 ms, against the 35 ms before, rises more there than
  // anywhere else within 60 ms of the cut, and the place of the largest rise is within 30 ms
  // of the cut.
  const DecodedStream& d = decoded();
  ASSERT_EQ(d.frames(), 6456960u);
  auto high_band_energy = [&](int64_t from, int64_t to) {
    double e = 0.0;
    for (int64_t i = from; i < to; ++i) {
      const size_t k = static_cast<size_t>(i);
      double v = (d.left[k] - d.left[k - 1]) + (d.right[k] - d.right[k - 1]);
      e += v * v;
    }
    return e / static_cast<double>(to - from) + 1e-12;
  };
  const int64_t ms = sample_rate_hz / 1000;
  for (double cut : show_cuts) {
    const int64_t centre = static_cast<int64_t>(std::llround(cut * sample_rate_hz));
    int64_t best_at = 0;
    double best_rise = 0.0;
    for (int64_t t = centre - 60 * ms; t <= centre + 60 * ms; t += ms) {
      double rise = high_band_energy(t, t + 20 * ms) / high_band_energy(t - 40 * ms, t - 5 * ms);
      if (rise > best_rise) {
        best_rise = rise;
        best_at = t;
      }
    }
    std::printf("cut %6.1f s: onset at %+5.1f ms, rise x%.1f\n", cut,
                (static_cast<double>(best_at) / sample_rate_hz - cut) * 1000.0, best_rise);
    EXPECT_NEAR(static_cast<double>(best_at) / sample_rate_hz, cut, 0.030)
        << "cut at " << cut << " s";
    EXPECT_GT(best_rise, 1.6) << "cut at " << cut << " s";
  }
}
