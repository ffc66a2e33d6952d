// Decodes an MPEG-1 Layer III stream held in memory with libmpg123, as the player does, and
// keeps whatever the library said about it on stderr.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct DecodedStream {
  std::vector<float> left, right;
  long rate = 0;
  int channels = 0;
  bool decode_error = false;  // the library returned an error code
  std::string messages;       // everything the library printed (warnings, notes, errors)
  size_t frames() const { return left.size(); }
};

DecodedStream decode_mp3(std::span<const uint8_t> stream);
