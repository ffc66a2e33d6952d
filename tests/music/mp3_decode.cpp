/*
 * Decodes a whole MP3 buffer with libmpg123 in feed mode, asking for 44.1 kHz stereo 32-bit float
 * only, and splits the interleaved samples into left and right. StderrCapture sends fd 2 to a
 * temporary file for the whole call, so the library's printed messages land in `messages`; each
 * return path calls finish once, which also puts stderr back.
 */
#include "mp3_decode.h"

#include <mpg123.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Sends fd 2 to a temporary file while alive, so the library's messages can be read back.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    // Flushing first keeps earlier buffered text out of the capture file.
    std::fflush(stderr);
    saved_ = dup(2);
    if (file_) dup2(fileno(file_), 2);
  }
  std::string finish() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::string text;
    if (!file_) return "cannot capture stderr";
    std::rewind(file_);
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
    std::fclose(file_);
    return text;
  }

 private:
  std::FILE* file_;
  int saved_ = -1;
};

}  // namespace

DecodedStream decode_mp3(std::span<const uint8_t> stream) {
  DecodedStream out;
  StderrCapture capture;
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) {
    out.decode_error = true;
    out.messages = capture.finish();
    return out;
  }
  // Loud, not quiet: every warning must show.
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_QUIET, 0.0);
  mpg123_param(mh, MPG123_VERBOSE, 2, 0.0);
  // Clearing every format before allowing one makes each decoded frame float L/R pairs.
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open_feed(mh) != MPG123_OK ||
      mpg123_feed(mh, stream.data(), stream.size()) != MPG123_OK) {
    out.decode_error = true;
  }
  while (!out.decode_error) {
    off_t frame_number = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    int r = mpg123_decode_frame(mh, &frame_number, &audio, &bytes);
    // A format change carries no audio; record it and keep decoding.
    if (r == MPG123_NEW_FORMAT) {
      int encoding = 0;
      mpg123_getformat(mh, &out.rate, &out.channels, &encoding);
      continue;
    }
    // The whole stream was fed at once, so needing more input means it is used up.
    if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
    if (r != MPG123_OK) {
      out.decode_error = true;
      break;
    }
    const float* samples = reinterpret_cast<const float*>(audio);
    // Stopping at i + 1 leaves out an odd trailing float.
    for (size_t i = 0; i + 1 < bytes / sizeof(float); i += 2) {
      out.left.push_back(samples[i]);
      out.right.push_back(samples[i + 1]);
    }
  }
  mpg123_delete(mh);
  out.messages = capture.finish();
  return out;
}
