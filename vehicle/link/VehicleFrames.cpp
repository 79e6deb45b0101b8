/*
 * Builds checksummed wire frames and finds them again in received bytes. encode and probe both
 * rely on checksum and must cover the same span, from the length byte to the last data byte. feed
 * appends its input to buffer_, asks probe about the byte at head_, then delivers a frame, skips
 * bytes or waits for more input. Nothing here locks, so calls on one assembler must not overlap.
 */
#include "vehicle/link/VehicleFrames.h"

#include <array>
#include <cstring>

namespace zv::frames {

namespace {

constexpr std::array<uint16_t, 256> makeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      // The top bit decides whether the polynomial is mixed in after the shift. Entry 1 starts as
      // 0x0100, reaches 0x8000 after seven shifts, and the eighth gives 0x1021.
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    table[i] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = makeCrcTable();

}  // namespace

uint16_t checksum(const uint8_t* bytes, size_t length) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    // Takes a whole byte per step: the old high byte mixed with the input selects the table entry.
    // A length of 0 returns 0xFFFF without reading bytes.
    crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ bytes[i]) & 0xFF]);
  }
  return crc;
}

std::vector<uint8_t> encode(uint8_t source, uint8_t target, uint8_t command, uint8_t index, const uint8_t* data,
                            size_t size) {
  if (size > kMaxData || (size > 0 && data == nullptr)) return {};
  std::vector<uint8_t> out(size + kOverhead);
  out[0] = kSync0;
  out[1] = kSync1;
  out[2] = static_cast<uint8_t>(size);
  out[3] = static_cast<uint8_t>(~size);
  out[4] = source;
  out[5] = target;
  out[6] = command;
  out[7] = index;
  if (size > 0) std::memcpy(out.data() + kHeaderSize, data, size);
  // With 3 data bytes this covers the 9 bytes from offset 2, and the checksum lands at offsets 11
  // and 12 of 13.
  const uint16_t crc = checksum(out.data() + 2, kHeaderSize - 2 + size);
  out[kHeaderSize + size] = static_cast<uint8_t>(crc & 0xFF);
  out[kHeaderSize + size + 1] = static_cast<uint8_t>(crc >> 8);
  return out;
}

size_t toParsLayout(const FrameView& frame, uint8_t* out, size_t outSize) {
  if (frame.size > kMaxData || outSize < frame.size + 4) return 0;
  // Cannot overflow: 253 data bytes give 255, the largest value one byte holds.
  out[0] = static_cast<uint8_t>(frame.size + 2);
  out[1] = frame.source;
  out[2] = frame.command;
  out[3] = frame.index;
  if (frame.size > 0) std::memcpy(out + 4, frame.data, frame.size);
  return frame.size + 4;
}

int FrameAssembler::probe(size_t pos, size_t* frameSize) const {
  const uint8_t* p = buffer_.data() + pos;
  const size_t avail = buffer_.size() - pos;
  if (avail < 1) return 0;
  if (p[0] != kSync0) return -1;
  if (avail < 2) return 0;
  if (p[1] != kSync1) return -1;
  if (avail < 4) return 0;
  const size_t n = p[2];
  // The complement guards the length before it is trusted, so a damaged length is rejected at once
  // instead of waiting for bytes that may never come. The cast is needed because ~ works on int.
  if (p[3] != static_cast<uint8_t>(~p[2]) || n > kMaxData) return -1;
  const size_t total = n + kOverhead;
  if (avail < total) return 0;
  const uint16_t crc = checksum(p + 2, kHeaderSize - 2 + n);
  if (p[kHeaderSize + n] != static_cast<uint8_t>(crc & 0xFF) || p[kHeaderSize + n + 1] != static_cast<uint8_t>(crc >> 8)) {
    return -1;
  }
  *frameSize = total;
  return 1;
}

void FrameAssembler::drop(size_t count) {
  head_ += count;
  discarded_ += count;
}

void FrameAssembler::feed(const uint8_t* bytes, size_t length, const Handler& handler) {
  if (bytes != nullptr && length > 0) buffer_.insert(buffer_.end(), bytes, bytes + length);

  while (head_ < buffer_.size()) {
    size_t frameSize = 0;
    const int found = probe(head_, &frameSize);
    if (found > 0) {
      const uint8_t* p = buffer_.data() + head_;
      FrameView view;
      view.source = p[4];
      view.target = p[5];
      view.command = p[6];
      view.index = p[7];
      view.size = p[2];
      view.data = p + kHeaderSize;
      // head_ moves before the handler runs, while view.data still points into buffer_. The
      // handler must not call feed on this assembler, as the insert could reallocate that storage.
      head_ += frameSize;
      ++delivered_;
      if (handler) handler(view);
      continue;
    }
    if (found < 0) {
      // Not a frame start: skip to the next possible sync byte.
      const void* next = std::memchr(buffer_.data() + head_ + 1, kSync0, buffer_.size() - head_ - 1);
      const size_t to = next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - buffer_.data()) : buffer_.size();
      drop(to - head_);
      continue;
    }
    // The frame starting here is not complete yet. If a complete good frame
    // already starts further on, the bytes before it were cut short or lost:
    // give them up rather than hold every later frame back.
    size_t later = head_ + 1;
    bool resync = false;
    while (later < buffer_.size()) {
      const void* next = std::memchr(buffer_.data() + later, kSync0, buffer_.size() - later);
      if (!next) break;
      later = static_cast<size_t>(static_cast<const uint8_t*>(next) - buffer_.data());
      size_t ignored = 0;
      // Only a complete frame with a matching checksum justifies giving up the waiting one; a lone
      // sync byte may be ordinary data.
      if (probe(later, &ignored) > 0) {
        resync = true;
        break;
      }
      ++later;
    }
    if (!resync) break;
    drop(later - head_);
  }

  if (head_ == buffer_.size()) {
    buffer_.clear();
    head_ = 0;
  } else if (head_ >= 1024 || head_ * 2 >= buffer_.size()) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

// Pending bytes vanish without being counted as discarded, and both counters keep their totals.
void FrameAssembler::reset() {
  buffer_.clear();
  head_ = 0;
}

}  // namespace zv::frames
