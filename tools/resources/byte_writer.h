#pragma once
// Little-endian byte output for the resource formats.
#include <cstdint>
#include <string_view>
#include <vector>

class ByteWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  // A zero-terminated UTF-16 string; the resource texts are plain ASCII.
  void utf16(std::string_view text) {
    for (char c : text) u16(static_cast<uint8_t>(c));
    u16(0);
  }
  void align4() {
    while (bytes_.size() % 4 != 0) u8(0);
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};
