#include "tools/capture/music_pcm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/asset_lookup.h"
#include "tools/capture/wav_file.h"

namespace {

TEST(MusicPcm, TheEmbeddedMusicDecodesToTheWholeTrack) {
  const AssetBytes music = find_asset(asset_music);
  ASSERT_NE(music.data, nullptr);
  MusicPcm pcm;
  std::string error;
  ASSERT_TRUE(decode_music(music.data, music.size, pcm, error)) << error;
  EXPECT_EQ(pcm.sample_rate, 44100u);
  // 1152 samples a frame, 418 bytes a frame; the decoder may hold back its delay.
  const uint64_t frames = music.size / 418;
  EXPECT_LE(pcm.frames(), frames * 1152);
  EXPECT_GE(pcm.frames(), frames * 1152 - 1152);
  EXPECT_EQ(pcm.samples.size() % 2, 0u);
}

TEST(MusicPcm, BytesThatAreNoMp3AreRefused) {
  std::vector<unsigned char> noise(5000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<unsigned char>(i * 7 + 3);
  noise[0] = 'R';  // no frame sync at the start either
  MusicPcm pcm;
  std::string error;
  EXPECT_FALSE(decode_music(noise.data(), static_cast<uint32_t>(noise.size()), pcm, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(decode_music(nullptr, 0, pcm, error));
}

TEST(MusicPcm, SlicesPastTheEndGoOnInSilence) {
  MusicPcm pcm;
  pcm.sample_rate = 44100;
  pcm.samples = {1, -1, 2, -2, 3, -3};
  std::vector<int16_t> out;
  music_slice(pcm, 1, 4, out);
  EXPECT_EQ(out, (std::vector<int16_t>{2, -2, 3, -3, 0, 0, 0, 0}));
  music_slice(pcm, 10, 2, out);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0}));
  music_slice(pcm, 0, 0, out);
  EXPECT_TRUE(out.empty());
}

std::vector<unsigned char> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(WavFile, WritesACanonicalPcmHeaderAndTheSamples) {
  const std::string path = testing::TempDir() + "wav_file_test.wav";
  const int16_t samples[] = {0x0102, -2, 300, -300, 32767, -32768};
  std::string error;
  ASSERT_TRUE(write_wav(path, samples, 3, 2, 44100, error)) << error;
  const std::vector<unsigned char> b = read_all(path);
  ASSERT_EQ(b.size(), 44u + sizeof samples);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(le32(b, 4), 36u + sizeof samples);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(b[20] | b[21] << 8, 1);  // PCM
  EXPECT_EQ(b[22] | b[23] << 8, 2);  // channels
  EXPECT_EQ(le32(b, 24), 44100u);
  EXPECT_EQ(le32(b, 28), 44100u * 4);
  EXPECT_EQ(b[32] | b[33] << 8, 4);
  EXPECT_EQ(b[34] | b[35] << 8, 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(le32(b, 40), static_cast<uint32_t>(sizeof samples));
  EXPECT_EQ(b[44], 0x02);  // little-endian samples
  EXPECT_EQ(b[45], 0x01);
  std::remove(path.c_str());
}

TEST(WavFile, ReportsAPathThatCannotBeWritten) {
  std::string error;
  const int16_t samples[] = {0, 0};
  EXPECT_FALSE(write_wav("/nonexistent-dir/x.wav", samples, 1, 2, 44100, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.wav"), std::string::npos) << error;
}

}  // namespace
