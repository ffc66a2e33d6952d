// Writes the soundtrack asset: synthesises the track, encodes it and stores the stream as
// <outdir>/138.mp3.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "mp3_encoder.h"
#include "renderer.h"
#include "tempo_map.h"

// Exit status 2 marks a wrong argument count; every other failure below exits with 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_music <outdir>\n");
    return 2;
  }
  // Any exception thrown while rendering, encoding or repacking is caught at the end and reported
  // as its message, with exit status 1.
  try {
    const auto t0 = std::chrono::steady_clock::now();
    StereoBuffer pcm = render_track();
    const auto t1 = std::chrono::steady_clock::now();
    // The encoded stream is cut to stream_frames padded frames; encoding throws if the encoder
    // produced fewer.
    std::vector<uint8_t> stream = encode_asset_stream(pcm, stream_frames);
    const auto t2 = std::chrono::steady_clock::now();

    const std::string path = std::string(argv[1]) + "/138.mp3";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "make_music: cannot write %s\n", path.c_str());
      return 1;
    }
    // The write count is checked before fclose, and fclose's result is checked as well, since a
    // close can fail while flushing buffered bytes.
    const bool ok = std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
    if (std::fclose(f) != 0 || !ok) {
      std::fprintf(stderr, "make_music: writing %s failed\n", path.c_str());
      // The partly written file is deleted so a truncated asset is not left under the final name.
      std::remove(path.c_str());
      return 1;
    }
    using ms = std::chrono::milliseconds;
    std::printf("make_music: %zu bytes, render %lld ms, encode %lld ms\n", stream.size(),
                static_cast<long long>(std::chrono::duration_cast<ms>(t1 - t0).count()),
                static_cast<long long>(std::chrono::duration_cast<ms>(t2 - t1).count()));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_music: %s\n", e.what());
    return 1;
  }
}
