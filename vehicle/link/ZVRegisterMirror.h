#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// The app's copies of the vehicle's 16-bit registers. The parser and the write
// wrappers fill them on the main thread while the facade's background waits
// poll them; every word is an atomic so a reader sees a word whole and never
// waits. Indexes outside 0..255 read 0 and write nothing.
class ZVRegisterMap {
 public:
  static constexpr int kCount = 256;

  int16_t operator[](int reg) const { return get(reg); }
  int16_t get(int reg) const {
    return inRange(reg) ? words_[static_cast<size_t>(reg)].load(std::memory_order_relaxed) : int16_t{0};
  }
  uint16_t u16(int reg) const { return static_cast<uint16_t>(get(reg)); }
  // Two registers, the lower one holding the low word.
  uint32_t u32(int reg) const { return static_cast<uint32_t>(u16(reg)) | (static_cast<uint32_t>(u16(reg + 1)) << 16); }
  uint8_t byteAt(size_t offset) const;

  void set(int reg, int16_t value) {
    if (inRange(reg)) words_[static_cast<size_t>(reg)].store(value, std::memory_order_relaxed);
  }
  void zero();

  // Copies received bytes in from register `reg` on, low byte first; bytes
  // that would land past register 255 are dropped. Returns the bytes stored.
  size_t storeBytes(int reg, const uint8_t* bytes, size_t count);

  // `chars` bytes from register `reg` on, as text ending after the last byte
  // or at the first zero byte.
  std::string text(int reg, size_t chars) const;

 private:
  static bool inRange(int reg) { return reg >= 0 && reg < kCount; }
  std::array<std::atomic<int16_t>, kCount> words_{};
};

// The black-box record being read (command 5 replies). The parser fills it
// on the main thread while the reader polls it from its own: every change
// and `reading()` hold one lock (shared with the frame header), so a reading
// never mixes two replies or a reply with another frame's command.
class ZVBlackBoxStore {
 public:
  static constexpr int kWords = 4;

  // What the reader needs at one moment: the store and the command of the
  // last parsed frame.
  struct Reading {
    int address = 0;
    int count = 0;
    uint8_t error = 0;
    uint8_t command = 0;
    std::array<int16_t, kWords> words{};
  };

  // Count, error, address and every word, as before a request.
  void clear();
  void reset() { clear(); }
  void setError(uint8_t error);
  // Appends up to `words` words of a reply for the address; only what fits
  // in the four-word buffer is kept. A reply for an address outside the
  // record being gathered (a late answer to another request) starts the
  // record afresh instead of filling it with another record's words.
  // Returns the words kept.
  int append(int address, const uint8_t* bytes, int words);

  uint8_t error() const;
  int count() const;
  int address() const;
  int16_t word(int i) const;
  Reading reading() const;

 private:
  std::array<int16_t, kWords> buffer_{};
  uint8_t error_ = 0;
  int count_ = 0;
  int address_ = 0;  // of the last reply
  int start_ = 0;    // of the record's first word
};

// The header of the last parsed frame: length, source, command, index, and a
// fifth byte that only clearing touches. Changes take the black-box lock.
class ZVFrameHeader {
 public:
  static constexpr int kSize = 5;
  uint8_t operator[](int i) const {
    return i >= 0 && i < kSize ? bytes_[static_cast<size_t>(i)].load(std::memory_order_relaxed) : uint8_t{0};
  }
  void set(int i, uint8_t value);
  void clear();

 private:
  std::array<std::atomic<uint8_t>, kSize> bytes_{};
};

// The main controller's registers, the battery boards', and the third board's.
extern ZVRegisterMap ZVCmdMap;
extern ZVRegisterMap ZVBmsCmdMap;
extern ZVRegisterMap ZVExtraCmdMap;
extern ZVBlackBoxStore ZVBlackBox;
extern ZVFrameHeader gFrameBuf;

// The current vehicle line, 0 to 4 (docs/vehicle-protocol.md); only
// ZVBLEDevice::checkRobotType writes it.
extern std::atomic<int64_t> gRobotType;
// The advertised name of the vehicle last recognised; main thread only.
extern std::string gRobotName;
// The user centre is open: a lost link shows no alert meanwhile.
extern std::atomic<bool> g_inUserCenter;

namespace zv::link {
// Forgets every mirror and flag, as a fresh process starts (test reset).
void resetLinkGlobals();
// The lock of the black-box store and the frame header: the parser holds it
// while it files one frame into both.
std::recursive_mutex& blackBoxMutex();
}  // namespace zv::link
