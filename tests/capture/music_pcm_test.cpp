/*
 * Tests the audio side of the capture. The embedded MP3 must decode to interleaved 16-bit PCM. A
 * MusicStream read in pieces of any size must give the same samples as a single decode, followed
 * by silence. music_slice pads past the end with zeros. write_wav must produce a canonical 44-byte
 * header followed by the samples, either from a buffer or from a callback called repeatedly. It
 * must also refuse bad input before any file is created.
 */
#include "tools/capture/music_pcm.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  // Example: 1000 MP3 frames allow at most 1 152 000 PCM frames and at least 1 150 848.
  EXPECT_LE(pcm.frames(), frames * 1152);
  EXPECT_GE(pcm.frames(), frames * 1152 - 1152);
  // Samples are interleaved left and right, so a whole number of frames means an even count.
  EXPECT_EQ(pcm.samples.size() % 2, 0u);
}

TEST(MusicPcm, BytesThatAreNoMp3AreRefused) {
  std::vector<unsigned char> noise(5000);
  // The i * 7 + 3 pattern wraps modulo 256 through the unsigned char cast.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<unsigned char>(i * 7 + 3);
  noise[0] = 'R';  // no frame sync at the start either
  MusicPcm pcm;
  std::string error;
  EXPECT_FALSE(decode_music(noise.data(), static_cast<uint32_t>(noise.size()), pcm, error));
  EXPECT_FALSE(error.empty());
  // A null pointer with size zero must also be refused.
  EXPECT_FALSE(decode_music(nullptr, 0, pcm, error));
}

// The capture reads the music a piece at a time, in pieces of any size: the
// samples must be those of one decoding of the whole track, then silence.
TEST(MusicPcm, AStreamReadInPiecesIsTheWholeTrackThenSilence) {
  const AssetBytes music = find_asset(asset_music);
  MusicPcm whole;
  std::string error;
  ASSERT_TRUE(decode_music(music.data, music.size, whole, error)) << error;
  MusicStream stream;
  ASSERT_TRUE(stream.open(music.data, music.size, error)) << error;
  std::vector<int16_t> piece;
  uint64_t at = 0;
  // Piece sizes of 1 and 1151 add up to one 1152-sample MP3 frame. 7 and 100000 then fall across
  // frame boundaries, and the largest piece runs past the end.
  const uint64_t sizes[] = {1, 1151, 1152, 7, 100000};
  // The loop keeps reading until 5000 frames past the track's end, so the silence after the track
  // is checked too.
  for (int i = 0; at < whole.frames() + 5000; ++i) {
    const uint64_t n = sizes[i % 5];
    // 12345 is used as a fill value, so any sample the read leaves unwritten shows up as a
    // mismatch.
    piece.assign(n * 2, 12345);
    stream.read(piece.data(), n);
    std::vector<int16_t> expected;
    music_slice(whole, at, n, expected);
    ASSERT_EQ(piece, expected) << "frames " << at << " to " << at + n;
    at += n;
  }
  EXPECT_TRUE(stream.ended());
  // The frame count stays the track's length after reads have gone past the end.
  EXPECT_EQ(stream.music_frames(), whole.frames());
}

TEST(MusicPcm, SlicesPastTheEndGoOnInSilence) {
  MusicPcm pcm;
  pcm.sample_rate = 44100;
  pcm.samples = {1, -1, 2, -2, 3, -3};
  std::vector<int16_t> out;
  // Frames 1 and 2 exist (2, -2, 3, -3). Frames 3 and 4 lie past the three-frame track and come
  // out as zeros: four frames give eight samples.
  music_slice(pcm, 1, 4, out);
  EXPECT_EQ(out, (std::vector<int16_t>{2, -2, 3, -3, 0, 0, 0, 0}));
  music_slice(pcm, 10, 2, out);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0}));
  // A zero count empties out, which still held the four samples from the call before.
  music_slice(pcm, 0, 0, out);
  EXPECT_TRUE(out.empty());
}

std::vector<unsigned char> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that fails to open yields an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  // Little-endian read. The top byte is cast to uint32_t because shifting an int promoted from a
  // byte of 128 or more left by 24 would overflow.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(WavFile, WritesACanonicalPcmHeaderAndTheSamples) {
  const std::string path = testing::TempDir() + "wav_file_test.wav";
  const int16_t samples[] = {0x0102, -2, 300, -300, 32767, -32768};
  std::string error;
  // The six samples are three stereo frames.
  ASSERT_TRUE(write_wav(path, samples, 3, 2, 44100, error)) << error;
  const std::vector<unsigned char> b = read_all(path);
  ASSERT_EQ(b.size(), 44u + sizeof samples);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size counts everything after its own field: 36 + 12 = 48.
  EXPECT_EQ(le32(b, 4), 36u + sizeof samples);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(b[20] | b[21] << 8, 1);  // PCM
  EXPECT_EQ(b[22] | b[23] << 8, 2);  // channels
  EXPECT_EQ(le32(b, 24), 44100u);
  // Byte rate: 44100 frames × 2 channels × 2 bytes = 176400.
  EXPECT_EQ(le32(b, 28), 44100u * 4);
  EXPECT_EQ(b[32] | b[33] << 8, 4);
  EXPECT_EQ(b[34] | b[35] << 8, 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(le32(b, 40), static_cast<uint32_t>(sizeof samples));
  // 0x0102 is stored low byte first.
  EXPECT_EQ(b[44], 0x02);  // little-endian samples
  EXPECT_EQ(b[45], 0x01);
  std::remove(path.c_str());
}

TEST(WavFile, ALongTrackIsWrittenFromPiecesInOrder) {
  const std::string path = testing::TempDir() + "wav_file_pieces_test.wav";
  // More frames than one piece of the writer, a count that is no multiple of it.
  constexpr uint64_t frames = 20000;
  uint64_t next = 0;
  std::string error;
  ASSERT_TRUE(write_wav(
      path, frames, 2, 44100,
      [&](int16_t* out, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i, ++next) {
          out[2 * i] = static_cast<int16_t>(next);
          out[2 * i + 1] = static_cast<int16_t>(-static_cast<int64_t>(next));
        }
        return true;
      },
      error))
      << error;
  EXPECT_EQ(next, frames);
  const std::vector<unsigned char> b = read_all(path);
  ASSERT_EQ(b.size(), 44u + frames * 4);
  EXPECT_EQ(le32(b, 40), frames * 4);
  // A prime step of 997 samples positions spread across piece boundaries.
  for (uint64_t i = 0; i < frames; i += 997) {
    const int16_t left = static_cast<int16_t>(b[44 + i * 4] | b[45 + i * 4] << 8);
    const int16_t right = static_cast<int16_t>(b[46 + i * 4] | b[47 + i * 4] << 8);
    EXPECT_EQ(left, static_cast<int16_t>(i));
    EXPECT_EQ(right, static_cast<int16_t>(-static_cast<int64_t>(i)));
  }
  std::remove(path.c_str());
}

TEST(WavFile, RefusesATrackTooLongForItsSizeFieldsBeforeWriting) {
  const std::string path = testing::TempDir() + "wav_file_too_long_test.wav";
  std::remove(path.c_str());
  bool asked = false;
  std::string error;
  EXPECT_FALSE(write_wav(
      path, max_wav_frames(2) + 1, 2, 44100, [&](int16_t*, uint64_t) { return asked = true; },
      error));
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
  EXPECT_FALSE(asked);
  // No file may be left at the path.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(WavFile, ReportsAPathThatCannotBeWritten) {
  std::string error;
  const int16_t samples[] = {0, 0};
  EXPECT_FALSE(write_wav("/nonexistent-dir/x.wav", samples, 1, 2, 44100, error));
  // The error message must name the path that failed.
  EXPECT_NE(error.find("/nonexistent-dir/x.wav"), std::string::npos) << error;
}

}  // namespace
