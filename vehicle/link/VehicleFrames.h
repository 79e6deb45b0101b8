#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The wire form of a vehicle frame and the receive-side assembler that finds
// frames in the notified byte stream. Used by the link manager and by the
// simulated vehicles, so it depends on nothing of the app.
//
// Wire layout (docs/vehicle-protocol.md):
//   0 0x5A  1 0xA5  2 n  3 ~n  4 source  5 target  6 command  7 index
//   8 .. 7+n data   8+n, 9+n CRC-16/CCITT-FALSE of bytes 2 .. 7+n, low byte first
namespace zv::frames {

inline constexpr uint8_t kSync0 = 0x5A;
inline constexpr uint8_t kSync1 = 0xA5;
inline constexpr size_t kHeaderSize = 8;
inline constexpr size_t kOverhead = kHeaderSize + 2;
// A parsed frame carries L = n + 2 in one byte.
inline constexpr size_t kMaxData = 253;
inline constexpr size_t kMaxFrame = kMaxData + kOverhead;

// Board id the app writes as the source of its frames.
inline constexpr uint8_t kAppBoardId = 0x3E;

// A received frame, pointing into the assembler's buffer; valid during the
// handler call only.
struct FrameView {
  uint8_t source = 0;
  uint8_t target = 0;
  uint8_t command = 0;
  uint8_t index = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

struct Frame {
  uint8_t source = 0;
  uint8_t target = 0;
  uint8_t command = 0;
  uint8_t index = 0;
  std::vector<uint8_t> data;

  Frame() = default;
  Frame(uint8_t source, uint8_t target, uint8_t command, uint8_t index, std::vector<uint8_t> data = {})
      : source(source), target(target), command(command), index(index), data(std::move(data)) {}
  explicit Frame(const FrameView& v)
      : source(v.source), target(v.target), command(v.command), index(v.index), data(v.data, v.data + v.size) {}
  bool operator==(const Frame&) const = default;
};

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF).
uint16_t checksum(const uint8_t* bytes, size_t length);

// The wire bytes of one frame; empty when the data are longer than kMaxData
// (such a frame cannot be sent) or missing.
std::vector<uint8_t> encode(uint8_t source, uint8_t target, uint8_t command, uint8_t index, const uint8_t* data,
                            size_t size);
inline std::vector<uint8_t> encode(const Frame& f) {
  return encode(f.source, f.target, f.command, f.index, f.data.data(), f.data.size());
}

// The header-first layout the dispatcher reads: byte 0 = L (n + 2), 1 source,
// 2 command, 3 index, then the data. `out` must hold kMaxData + 4 bytes;
// returns the number of bytes written.
size_t toParsLayout(const FrameView& frame, uint8_t* out, size_t outSize);

// Finds frames in a byte stream that arrives in arbitrary pieces. A frame that
// is corrupted, truncated or cut by lost bytes is dropped and the search goes
// on from the byte after its start, so the next good frame is found. The
// buffer never holds more than one frame's worth of undecided bytes beyond
// what the last feed brought.
class FrameAssembler {
 public:
  using Handler = std::function<void(const FrameView&)>;

  void feed(const uint8_t* bytes, size_t length, const Handler& handler);
  void reset();

  size_t pendingBytes() const { return buffer_.size() - head_; }
  uint64_t framesDelivered() const { return delivered_; }
  uint64_t bytesDiscarded() const { return discarded_; }

 private:
  // 1: a complete valid frame starts at pos; 0: it may still become one
  // (too few bytes); -1: no frame starts there.
  int probe(size_t pos, size_t* frameSize) const;
  void drop(size_t count);

  std::vector<uint8_t> buffer_;
  size_t head_ = 0;
  uint64_t delivered_ = 0;
  uint64_t discarded_ = 0;
};

}  // namespace zv::frames
