/*
 * Moves texts and raw bytes in and out of a board's 16-bit registers. The text methods are built
 * on the byte methods, which do the packing, low byte first, and stop at the last register.
 */
#include "sim/vehicle/RegisterFile.h"

#include <algorithm>

namespace zv::sim {

void RegisterFile::setText(int index, const std::string& text, size_t bytes) {
  std::vector<uint8_t> raw(bytes, 0);
  // A longer text is cut at the given size, which then leaves no closing zero; text copes by
  // stopping at the end of the run.
  std::copy_n(text.begin(), std::min(text.size(), bytes), raw.begin());
  writeBytes(index, raw.data(), raw.size());
}

std::string RegisterFile::text(int index, size_t bytes) const {
  auto raw = readBytes(index, bytes);
  auto end = std::find(raw.begin(), raw.end(), 0);
  return std::string(raw.begin(), end);
}

std::vector<uint8_t> RegisterFile::readBytes(int index, size_t count) const {
  std::vector<uint8_t> out;
  if (!inRange(index)) return out;
  // From register 254, for example, at most 4 bytes can be read.
  const size_t available = static_cast<size_t>(kCount - index) * 2;
  count = std::min(count, available);
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t w = static_cast<uint16_t>(words_[index + i / 2]);
    out.push_back(static_cast<uint8_t>(i % 2 == 0 ? w & 0xFF : w >> 8));
  }
  return out;
}

int RegisterFile::writeBytes(int index, const uint8_t* bytes, size_t count) {
  if (!inRange(index) || !bytes) return 0;
  int touched = 0;
  for (size_t i = 0; i < count; ++i) {
    const int reg = index + static_cast<int>(i / 2);
    if (!inRange(reg)) break;
    uint16_t w = static_cast<uint16_t>(words_[reg]);
    w = i % 2 == 0 ? static_cast<uint16_t>((w & 0xFF00) | bytes[i]) : static_cast<uint16_t>((w & 0x00FF) | (bytes[i] << 8));
    words_[reg] = static_cast<int16_t>(w);
    // Counted on the low byte, so 3 bytes touch 2 registers.
    if (i % 2 == 0) ++touched;
  }
  return touched;
}

}  // namespace zv::sim
