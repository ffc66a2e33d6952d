#pragma once
// The show's music decoded to 16-bit stereo PCM, for the capture's sound track.
#include <cstdint>
#include <string>
#include <vector>

struct MusicPcm {
  uint32_t sample_rate = 0;
  std::vector<int16_t> samples;  // interleaved left, right
  uint64_t frames() const { return samples.size() / 2; }
};

// Decodes an MPEG audio stream held in memory (the embedded music) with
// libmpg123. Mono streams come out as stereo. False with `error` set when the
// bytes do not decode.
bool decode_music(const unsigned char* data, uint32_t size, MusicPcm& pcm, std::string& error);

// `count` stereo frames of the music from frame `first` on, into `out`
// (interleaved); past the music's end the track goes on in silence, as the
// show does.
void music_slice(const MusicPcm& pcm, uint64_t first, uint64_t count, std::vector<int16_t>& out);
