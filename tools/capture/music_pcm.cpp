/*
 * Decodes the embedded MP3 music to 16-bit stereo PCM at capture_sample_rate through the sound
 * library's in-memory decoder. A MusicStream owns one decoder handle and must be opened before
 * read; once the decoder reports it has finished, reads yield silence. decode_music drives a
 * stream in 16384-frame pieces and keeps only the music frames, and music_slice cuts a window from
 * that buffer.
 */
#include "tools/capture/music_pcm.h"

#include <algorithm>
#include <cstring>

#include "sound/mpg123/mpg123_decoder.h"

MusicStream::~MusicStream() {
  if (decoder_ != nullptr) mpg123_memory_decoder.close(decoder_);
}

bool MusicStream::open(const unsigned char* data, uint32_t size, std::string& error) {
  if (data == nullptr || size == 0) {
    error = "the music is empty";
    return false;
  }
  SoundError failure = SoundError::none;
  decoder_ = mpg123_memory_decoder.open(data, size, capture_sample_rate, &failure);
  if (decoder_ == nullptr) {
    error = failure == SoundError::unsupported_format ? "the music holds no audio that decodes"
                                                      : "cannot start the MP3 decoder";
    return false;
  }
  return true;
}

void MusicStream::read(int16_t* out, uint64_t count) {
  uint64_t have = 0;
  while (have < count && !ended_) {
    // Asks for at most 1 << 20 frames per call, so the count fits the decoder's 32-bit argument.
    const auto asked = static_cast<uint32_t>(std::min<uint64_t>(count - have, 1u << 20));
    uint32_t decoded = 0;
    // A call may decode fewer frames than asked; the loop keeps asking until `count` is reached or
    // the decoder reports the end.
    if (mpg123_memory_decoder.read(decoder_, out + have * 2, asked, &decoded) ==
        DecodeStatus::finished) {
      ended_ = true;
    }
    have += decoded;
  }
  music_frames_ += have;
  // Whatever the decoder did not fill becomes silence: with count 16384 and 1000 frames decoded at
  // the end, samples 2000 to 32767 are zeroed.
  std::fill(out + have * 2, out + count * 2, int16_t{0});
}

bool decode_music(const unsigned char* data, uint32_t size, MusicPcm& pcm, std::string& error) {
  pcm = MusicPcm{};
  MusicStream stream;
  if (!stream.open(data, size, error)) return false;
  constexpr uint64_t piece = 16384;
  while (!stream.ended()) {
    const size_t old = pcm.samples.size();
    pcm.samples.resize(old + piece * 2);
    stream.read(pcm.samples.data() + old, piece);
  }
  // Cuts the silent tail of the last piece, leaving exactly two samples per music frame read.
  pcm.samples.resize(stream.music_frames() * 2);
  if (pcm.samples.empty()) {
    error = "the music holds no audio";
    return false;
  }
  pcm.sample_rate = capture_sample_rate;
  return true;
}

void music_slice(const MusicPcm& pcm, uint64_t first, uint64_t count, std::vector<int16_t>& out) {
  out.assign(count * 2, 0);
  // When `first` lies at or past the music's end, nothing is copied and `out` stays all silence.
  const uint64_t available = pcm.frames() > first ? pcm.frames() - first : 0;
  const uint64_t copied = std::min(count, available);
  if (copied > 0) {
    std::memcpy(out.data(), pcm.samples.data() + first * 2, copied * 2 * sizeof(int16_t));
  }
}
