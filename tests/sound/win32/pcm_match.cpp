// The native side of the Windows sound checks: decodes an MP3 with libmpg123,
// the Linux decoder, and tells how closely raw 16-bit stereo PCM from the
// Windows build matches it.
//
//   pcm_match decoded MP3 RAW
//     RAW is the system codec's decoding of the whole file. The two may start
//     at different points (a codec's delay); after aligning them every sample
//     must be within 2 of libmpg123's, and both must end together.
//   pcm_match recorded MP3 RAW SECONDS
//     RAW is a recording of a sound server's monitor while the Windows build
//     played MP3 from its start. After the lead-in of silence, every sound in
//     the recording must be the music as libmpg123 decodes it (every sample
//     within 2), in order, each stretch continuing where the one before ended
//     or a little further on (a device that ran late may leave gaps of
//     silence, never reorder or alter the music), and the stretches together
//     must cover SECONDS of it (a sound server under load may garble a little
//     around such gaps, and a recorder that falls behind loses stretches of
//     the monitor: those are let pass; music heard twice is not).
//   pcm_match recorded MP3 RAW SECONDS MAX_GAP_MS
//     The same, and no gap of silence inside the music (the device running
//     dry between two stretches of it) may be longer than MAX_GAP_MS.
//   pcm_match heard MP3 RAW FRAME...
//     RAW is a recording of the music as above. Tells, for each FRAME of the
//     recording, which frame of the music it holds ("frame F music M"), found
//     as the place where the 256 frames from there agree within 2; "frame F
//     none" where they are silence, too quiet to place, or not the music.
//   pcm_match damaged MP3 RAW
//     RAW is the system codec's decoding of MP3 with a long stretch of junk
//     inserted in its middle. At most the two frames the junk cut into may be
//     lost, and the last half second must be libmpg123's decoding of the
//     undamaged MP3 (within 2).
//   pcm_match resampled MP3 RAW
//     RAW is the system's decoding of MP3 at another rate, brought to 44.1 kHz
//     by its PCM converter. Two resamplers never agree to the sample: after
//     aligning them (within 64 frames), the lengths must agree within 1 per
//     cent and the difference must lie 30 dB or more below the music.
// Prints its findings; exit status 0 when they hold, 1 when not, 2 on bad use.
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int tolerance = 2;  // LSB: two decoders' rounding, never a different sound
constexpr long rate = 44100;

std::vector<unsigned char> read_file(const char* path) {
  std::vector<unsigned char> bytes;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  unsigned char block[65536];
  for (size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;)
    bytes.insert(bytes.end(), block, block + got);
  std::fclose(f);
  return bytes;
}

std::vector<int16_t> samples_of(const std::vector<unsigned char>& bytes) {
  std::vector<int16_t> s(bytes.size() / 4 * 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

std::vector<int16_t> decode_with_mpg123(const std::vector<unsigned char>& mp3) {
  std::vector<int16_t> pcm;
  mpg123_init();
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_format_none(h);
  mpg123_format(h, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(h);
  mpg123_feed(h, mp3.data(), mp3.size());
  int16_t block[8192];
  for (;;) {
    size_t bytes = 0;
    const int r = mpg123_read(h, block, sizeof block, &bytes);
    pcm.insert(pcm.end(), block, block + bytes / 2);
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(h);
  return pcm;
}

// Largest difference of `frames` frames of a at frame ia and b at frame ib,
// stopping early once it passes `give_up`.
int max_difference(const std::vector<int16_t>& a, size_t ia, const std::vector<int16_t>& b,
                   size_t ib, size_t frames, int give_up) {
  int worst = 0;
  for (size_t i = 0; i < frames * 2; ++i) {
    worst = std::max(worst, std::abs(a[ia * 2 + i] - b[ib * 2 + i]));
    if (worst > give_up) break;
  }
  return worst;
}

size_t first_sound(const std::vector<int16_t>& s, int threshold) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(s[i]) > threshold) return i / 2;
  }
  return s.size() / 2;
}

int check_decoded(const std::vector<int16_t>& ref, const std::vector<int16_t>& got) {
  const size_t ref_frames = ref.size() / 2;
  const size_t got_frames = got.size() / 2;
  std::printf("libmpg123 %zu frames, codec %zu frames\n", ref_frames, got_frames);
  // The delay: the shift that brings the first second of sound together.
  const size_t probe = first_sound(ref, 1000);
  long best_shift = 0;
  int best = 1 << 30;
  for (long shift = -8192; shift <= 8192; ++shift) {
    if (static_cast<long>(probe) + shift < 0 || probe + shift + rate > got_frames ||
        probe + rate > ref_frames)
      continue;
    const int d = max_difference(ref, probe, got, probe + shift, rate, best);
    if (d < best) {
      best = d;
      best_shift = shift;
    }
  }
  const size_t ref_start = best_shift < 0 ? static_cast<size_t>(-best_shift) : 0;
  const size_t got_start = best_shift > 0 ? static_cast<size_t>(best_shift) : 0;
  const size_t overlap = std::min(ref_frames - ref_start, got_frames - got_start);
  const int worst = max_difference(ref, ref_start, got, got_start, overlap, 1 << 30);
  const long length_gap =
      static_cast<long>(got_frames - got_start) - static_cast<long>(ref_frames - ref_start);
  std::printf(
      "codec delay %ld frames, largest difference %d LSB over %zu frames, end gap %ld frames\n",
      best_shift, worst, overlap, length_gap);
  return worst <= tolerance && length_gap == 0 ? 0 : 1;
}

int check_damaged(const std::vector<int16_t>& ref, const std::vector<int16_t>& got) {
  const size_t lost_at_most = 2 * 1152;
  const size_t tail = rate / 2;
  const size_t ref_frames = ref.size() / 2;
  const size_t got_frames = got.size() / 2;
  if (got_frames < tail || got_frames + lost_at_most < ref_frames) {
    std::printf("the music after the damage is missing: %zu frames of %zu\n", got_frames,
                ref_frames);
    return 1;
  }
  const int worst = max_difference(ref, ref_frames - tail, got, got_frames - tail, tail, 1 << 30);
  std::printf(
      "%zu frames of %zu after the damage, largest difference %d LSB over the last half second\n",
      got_frames, ref_frames, worst);
  return worst <= tolerance ? 0 : 1;
}

int check_resampled(const std::vector<int16_t>& ref, const std::vector<int16_t>& got) {
  const long ref_frames = static_cast<long>(ref.size() / 2);
  const long got_frames = static_cast<long>(got.size() / 2);
  auto noise_over_signal = [&](long shift, double* signal) {
    double diff = 0;
    *signal = 0;
    for (long i = std::max(0L, -shift); i < ref_frames && i + shift < got_frames; ++i) {
      for (int c = 0; c < 2; ++c) {
        const double r = ref[static_cast<size_t>(i * 2 + c)];
        const double g = got[static_cast<size_t>((i + shift) * 2 + c)];
        diff += (r - g) * (r - g);
        *signal += r * r;
      }
    }
    return diff / std::max(*signal, 1.0);
  };
  long best_shift = 0;
  double best = 1e30, signal = 0;
  for (long shift = -64; shift <= 64; ++shift) {
    const double ratio = noise_over_signal(shift, &signal);
    if (ratio < best) {
      best = ratio;
      best_shift = shift;
    }
  }
  const double db = -10.0 * std::log10(std::max(best, 1e-12));
  std::printf(
      "libmpg123 %ld frames, converter %ld frames, shift %ld, difference %.1f dB below the music\n",
      ref_frames, got_frames, best_shift, db);
  return std::labs(got_frames - ref_frames) * 100 <= ref_frames && db >= 30.0 ? 0 : 1;
}

bool silent_frame(const std::vector<int16_t>& s, size_t frame) {
  return s[frame * 2] == 0 && s[frame * 2 + 1] == 0;
}

// Whether any sample of `frames` frames from `frame` on is louder than a whisper.
bool loud(const std::vector<int16_t>& s, size_t frame, size_t frames) {
  for (size_t i = frame * 2; i < (frame + frames) * 2; ++i) {
    if (std::abs(s[i]) > 64) return true;
  }
  return false;
}

// Frames of silence from `frame` on.
size_t silence_from(const std::vector<int16_t>& s, size_t frame) {
  size_t end = frame;
  while (end < s.size() / 2 && silent_frame(s, end)) ++end;
  return end - frame;
}

// `max_gap_ms` < 0: gaps are told, not judged.
int check_recorded(const std::vector<int16_t>& ref, const std::vector<int16_t>& rec, double seconds,
                   double max_gap_ms) {
  const size_t ref_frames = ref.size() / 2;
  const size_t rec_frames = rec.size() / 2;
  const size_t lead_in = first_sound(rec, 0);
  std::printf("recording %zu frames, lead-in of silence %.3f s\n", rec_frames,
              lead_in / double(rate));
  // Walks the recording: silence is skipped (the lead-in, a device that ran
  // dry, the end); anything else must continue the music where the last
  // stretch of it ended, or a little further on (a gap).
  constexpr size_t window = 64;
  size_t expected = 0;  // where in the music the next sound should be
  size_t at = lead_in;
  size_t matched = 0, altered = 0, repeated = 0, stretches = 0;
  size_t gaps = 0, longest_gap = 0;  // silence between stretches, where the music has sound
  while (at + window <= rec_frames) {
    if (silent_frame(rec, at)) {
      const size_t silence = silence_from(rec, at);
      // Not the lead-in, and not the end of the recording or of the music.
      if (stretches > 0 && at + silence < rec_frames && expected < ref_frames) {
        ++gaps;
        longest_gap = std::max(longest_gap, silence);
      }
      at += silence;
      continue;
    }
    size_t found = ref_frames;
    for (size_t offset = expected; offset < expected + 2 * rate && offset + window <= ref_frames;
         ++offset) {
      if (max_difference(ref, offset, rec, at, window, tolerance) <= tolerance) {
        found = offset;
        break;
      }
    }
    if (found == ref_frames) {
      // Music heard again is a fault of the output (a buffer played twice),
      // never of a sound server under load. Near-silent windows match
      // anywhere and prove nothing.
      const size_t from = expected > 2 * rate ? expected - 2 * rate : 0;
      bool heard_before = false;
      for (size_t offset = from;
           offset < expected && offset + window <= ref_frames && !heard_before; ++offset) {
        heard_before = max_difference(ref, offset, rec, at, window, tolerance) <= tolerance &&
                       loud(rec, at, window);
      }
      if (heard_before) {
        repeated += window;
        at += window;
        continue;
      }
      ++altered;  // sound that is not the music's next stretch
      ++at;
      continue;
    }
    ++stretches;
    // The stretch goes on while the samples agree, up to silence where the
    // music has sound: a quiet passage would otherwise run on into a gap.
    size_t length = 0;
    while (at + length < rec_frames && found + length < ref_frames &&
           !(silent_frame(rec, at + length) && !silent_frame(ref, found + length)) &&
           max_difference(ref, found + length, rec, at + length, 1, tolerance) <= tolerance) {
      ++length;
    }
    matched += length;
    expected = found + length;
    at += length;
  }
  const size_t skipped = expected - matched;
  std::printf(
      "%.3f s of the music found in order in %zu stretches (up to %.3f s of it, %.3f s skipped), "
      "%.3f s heard again, %.3f s of other sound\n",
      matched / double(rate), stretches, expected / double(rate), skipped / double(rate),
      repeated / double(rate), altered / double(rate));
  // A sound server that rewinds after the device ran dry can leave a few
  // milliseconds in its monitor that were never played, and a recorder that
  // falls behind on a busy machine loses stretches of the monitor: so what
  // was skipped is told, not judged. Sound that is not the music is let pass
  // up to 2 per cent; a wrong format is far more, and music heard twice (a
  // buffer played again) is never let pass.
  const double longest_gap_ms = longest_gap * 1000.0 / rate;
  std::printf("%zu gaps of silence inside the music, the longest %.1f ms\n", gaps, longest_gap_ms);
  const bool gaps_pass = max_gap_ms < 0 || longest_gap_ms <= max_gap_ms;
  return matched >= seconds * rate && repeated == 0 && altered * 50 <= matched && gaps_pass ? 0 : 1;
}

// The frame of the music that 256 frames of the recording from `at` on
// hold; ref's size when they are not the music or too quiet to place.
size_t place_in_music(const std::vector<int16_t>& ref, const std::vector<int16_t>& rec, size_t at) {
  constexpr size_t frames = 256;
  const size_t ref_frames = ref.size() / 2;
  if (at + frames > rec.size() / 2 || !loud(rec, at, frames)) return ref_frames;
  for (size_t offset = 0; offset + frames <= ref_frames; ++offset) {
    if (max_difference(ref, offset, rec, at, frames, tolerance) <= tolerance) return offset;
  }
  return ref_frames;
}

int tell_heard(const std::vector<int16_t>& ref, const std::vector<int16_t>& rec, int count,
               char** frames) {
  for (int i = 0; i < count; ++i) {
    const size_t at = std::strtoull(frames[i], nullptr, 10);
    const size_t found = place_in_music(ref, rec, at);
    if (found == ref.size() / 2) {
      std::printf("frame %zu none\n", at);
    } else {
      std::printf("frame %zu music %zu\n", at, found);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!(((mode == "decoded" || mode == "damaged" || mode == "resampled") && argc == 4) ||
        (mode == "recorded" && (argc == 5 || argc == 6)) || (mode == "heard" && argc >= 4))) {
    std::fprintf(stderr,
                 "usage: pcm_match decoded|damaged|resampled MP3 RAW | pcm_match recorded MP3 RAW "
                 "SECONDS [MAX_GAP_MS] | pcm_match heard MP3 RAW FRAME...\n");
    return 2;
  }
  const std::vector<unsigned char> mp3 = read_file(argv[2]);
  const std::vector<int16_t> ref = decode_with_mpg123(mp3);
  const std::vector<int16_t> got = samples_of(read_file(argv[3]));
  if (ref.empty() || got.empty()) {
    std::printf("nothing to compare: %zu reference samples, %zu samples in %s\n", ref.size(),
                got.size(), argv[3]);
    return 1;
  }
  if (mode == "decoded") return check_decoded(ref, got);
  if (mode == "damaged") return check_damaged(ref, got);
  if (mode == "resampled") return check_resampled(ref, got);
  if (mode == "heard") return tell_heard(ref, got, argc - 4, argv + 4);
  return check_recorded(ref, got, std::atof(argv[4]), argc == 6 ? std::atof(argv[5]) : -1.0);
}
