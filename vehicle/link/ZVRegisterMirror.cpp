/*
 * Holds the process-wide copies of vehicle state and the code that fills them from received bytes.
 * Register words are relaxed atomics: one word reads whole, but nothing ties two neighbouring
 * words together. The black-box store and the frame header change under one shared recursive lock
 * instead, so a reading can pair a record with the last frame's command. resetLinkGlobals,
 * registered as a reset hook at start-up, returns all of it to its initial state.
 */
#include "vehicle/link/ZVRegisterMirror.h"

#include <algorithm>

#include "platform/foundation/ResetHooks.h"

ZVRegisterMap ZVCmdMap;
ZVRegisterMap ZVBmsCmdMap;
ZVRegisterMap ZVExtraCmdMap;
ZVBlackBoxStore ZVBlackBox;
ZVFrameHeader gFrameBuf;
std::atomic<int64_t> gRobotType{0};
std::string gRobotName;
std::atomic<bool> g_inUserCenter{false};

// The even byte of a register is its low byte, matching storeBytes: offset 46 is the low byte of
// register 23 and offset 47 its high byte.
uint8_t ZVRegisterMap::byteAt(size_t offset) const {
  const uint16_t word = u16(static_cast<int>(offset / 2));
  return offset % 2 == 0 ? static_cast<uint8_t>(word & 0xFF) : static_cast<uint8_t>(word >> 8);
}

void ZVRegisterMap::zero() {
  for (auto& w : words_) w.store(0, std::memory_order_relaxed);
}

size_t ZVRegisterMap::storeBytes(int reg, const uint8_t* bytes, size_t count) {
  if (!inRange(reg) || bytes == nullptr) return 0;
  // Two bytes fit in each register left: from register 254 there is room for 4, so a 10-byte reply
  // is cut to 4.
  const size_t room = static_cast<size_t>(kCount - reg) * 2;
  count = std::min(count, room);
  size_t i = 0;
  for (int r = reg; i + 1 < count; ++r, i += 2) {
    words_[static_cast<size_t>(r)].store(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)),
                                         std::memory_order_relaxed);
  }
  if (i < count) {
    // An odd byte replaces only the low byte of its register.
    auto& w = words_[static_cast<size_t>(reg) + i / 2];
    const uint16_t old = static_cast<uint16_t>(w.load(std::memory_order_relaxed));
    w.store(static_cast<int16_t>((old & 0xFF00) | bytes[i]), std::memory_order_relaxed);
    ++i;
  }
  return i;
}

std::string ZVRegisterMap::text(int reg, size_t chars) const {
  std::string out;
  if (!inRange(reg)) return out;
  const size_t first = static_cast<size_t>(reg) * 2;
  for (size_t i = 0; i < chars && first + i < static_cast<size_t>(kCount) * 2; ++i) {
    const uint8_t b = byteAt(first + i);
    if (b == 0) break;
    out.push_back(static_cast<char>(b));
  }
  return out;
}

// Recursive because the parser holds it around a whole frame while the store and header methods it
// calls lock it again.
std::recursive_mutex& zv::link::blackBoxMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

namespace {
using Hold = std::lock_guard<std::recursive_mutex>;
}  // namespace

void ZVBlackBoxStore::clear() {
  Hold hold(zv::link::blackBoxMutex());
  buffer_ = {};
  error_ = 0;
  count_ = 0;
  address_ = 0;
  start_ = 0;
}

void ZVBlackBoxStore::setError(uint8_t error) {
  Hold hold(zv::link::blackBoxMutex());
  error_ = error;
}

int ZVBlackBoxStore::append(int address, const uint8_t* bytes, int words) {
  Hold hold(zv::link::blackBoxMutex());
  // A record that began at address 10 accepts replies for 10 to 13; one for 14 restarts it there.
  // The old words stay in the buffer, but count_ no longer covers them.
  if (count_ > 0 && (address < start_ || address >= start_ + kWords)) count_ = 0;
  if (count_ == 0) start_ = address;
  address_ = address;
  // count_ stays within 0 to 4, so the upper bound is not below zero, and a negative word count
  // takes nothing.
  const int take = std::clamp(words, 0, kWords - count_);
  for (int i = 0; i < take; ++i) {
    buffer_[static_cast<size_t>(count_ + i)] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  count_ += take;
  return take;
}

uint8_t ZVBlackBoxStore::error() const {
  Hold hold(zv::link::blackBoxMutex());
  return error_;
}

int ZVBlackBoxStore::count() const {
  Hold hold(zv::link::blackBoxMutex());
  return count_;
}

int ZVBlackBoxStore::address() const {
  Hold hold(zv::link::blackBoxMutex());
  return address_;
}

int16_t ZVBlackBoxStore::word(int i) const {
  Hold hold(zv::link::blackBoxMutex());
  return i >= 0 && i < kWords ? buffer_[static_cast<size_t>(i)] : int16_t{0};
}

ZVBlackBoxStore::Reading ZVBlackBoxStore::reading() const {
  Hold hold(zv::link::blackBoxMutex());
  // The header byte is read under the same lock as the record, so the command belongs to the same
  // moment as the words.
  return {address_, count_, error_, gFrameBuf[2], buffer_};
}

void ZVFrameHeader::set(int i, uint8_t value) {
  Hold hold(zv::link::blackBoxMutex());
  if (i >= 0 && i < kSize) bytes_[static_cast<size_t>(i)].store(value, std::memory_order_relaxed);
}

void ZVFrameHeader::clear() {
  Hold hold(zv::link::blackBoxMutex());
  for (auto& b : bytes_) b.store(0, std::memory_order_relaxed);
}

namespace zv::link {
namespace {
// Every test case starts as a fresh process, mirrors included.
const bool kResetHooked = [] {
  zv::ResetHooks::add([] { resetLinkGlobals(); });
  return true;
}();
}  // namespace

void resetLinkGlobals() {
  ZVCmdMap.zero();
  ZVBmsCmdMap.zero();
  ZVExtraCmdMap.zero();
  ZVBlackBox.reset();
  gFrameBuf.clear();
  gRobotType = 0;
  gRobotName.clear();
  g_inUserCenter = false;
}
}  // namespace zv::link
