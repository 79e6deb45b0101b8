#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::sim {

// The 256 16-bit registers of one board. Words are little-endian on the wire;
// 32-bit values span two registers, low word first; texts pack two characters
// a register, the first in the low byte.
class RegisterFile {
 public:
  static constexpr int kCount = 256;

  int16_t word(int index) const { return inRange(index) ? words_[index] : 0; }
  void setWord(int index, int16_t value) {
    if (inRange(index)) words_[index] = value;
  }
  uint16_t unsignedWord(int index) const { return static_cast<uint16_t>(word(index)); }
  uint32_t u32(int index) const { return unsignedWord(index) | (static_cast<uint32_t>(unsignedWord(index + 1)) << 16); }
  void setU32(int index, uint32_t value) {
    setWord(index, static_cast<int16_t>(value & 0xFFFF));
    setWord(index + 1, static_cast<int16_t>(value >> 16));
  }
  // Bytes from the register on, two a register; a text shorter than the run
  // is padded with zeros.
  void setText(int index, const std::string& text, size_t bytes);
  std::string text(int index, size_t bytes) const;

  // `count` bytes from the register on, never past register 255.
  std::vector<uint8_t> readBytes(int index, size_t count) const;
  // Stores the bytes from the register on (an odd last byte sets the low
  // byte only); what would pass register 255 is ignored. Returns the number
  // of registers touched.
  int writeBytes(int index, const uint8_t* bytes, size_t count);

 private:
  static bool inRange(int index) { return index >= 0 && index < kCount; }
  std::array<int16_t, kCount> words_{};
};

}  // namespace zv::sim
