#pragma once
// The show's music decoded to 16-bit stereo PCM, for the capture's sound track.
#include <cstdint>
#include <string>
#include <vector>

// The rate the show mixes at and the capture's sound track has. Limits that
// depend on the track's length are checked with it before anything is drawn.
constexpr uint32_t capture_sample_rate = 44100;

// The embedded music decoded a piece at a time by the sound library's own
// decoder, as the show plays it (damage skipped, the rest still heard), so a
// sound track of any length costs no more memory than one piece.
class MusicStream {
 public:
  MusicStream() = default;
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;
  ~MusicStream();

  // Starts decoding an MPEG audio stream held in memory to stereo at
  // capture_sample_rate; the bytes must stay where they are. False with
  // `error` set when they hold no audio.
  bool open(const unsigned char* data, uint32_t size, std::string& error);
  // The next `count` stereo frames into `out` (interleaved, room for count * 2
  // samples); past the music's end the track goes on in silence, as the show
  // does.
  void read(int16_t* out, uint64_t count);
  // Frames of music (not silence) read so far, and whether the music is over.
  uint64_t music_frames() const { return music_frames_; }
  bool ended() const { return ended_; }

 private:
  void* decoder_ = nullptr;
  uint64_t music_frames_ = 0;
  bool ended_ = false;
};

struct MusicPcm {
  uint32_t sample_rate = 0;
  std::vector<int16_t> samples;  // interleaved left, right
  uint64_t frames() const { return samples.size() / 2; }
};

// The whole stream decoded into memory (about 150 MB for the show's music):
// for checks that compare a capture's sound with the music. False with `error`
// set when the bytes do not decode.
bool decode_music(const unsigned char* data, uint32_t size, MusicPcm& pcm, std::string& error);

// `count` stereo frames of the music from frame `first` on, into `out`
// (interleaved); past the music's end the track goes on in silence.
void music_slice(const MusicPcm& pcm, uint64_t first, uint64_t count, std::vector<int16_t>& out);
