#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vehicle/link/FirmwareBoards.h"

namespace zv::sim {

// The boot loader of one board of a simulated vehicle: it takes an image over
// commands 7 to 9 (open, blocks, check) and runs it after command 10
// (docs/vehicle-protocol.md, "Firmware programming").
class BootLoader {
 public:
  BootLoader(int line, firmware::Board board) : line_(line), board_(board) {}

  // The answer to one programming frame: the result byte, or nothing while a
  // block is still arriving.
  std::optional<uint8_t> handle(uint8_t command, uint8_t index, const std::vector<uint8_t>& data);

  // Set by a command 10 that found a checked image: the version the board
  // runs from now on. Cleared by the call.
  std::optional<uint16_t> takeNewVersion();

  // The link is gone: what arrived is dropped and the board keeps running
  // what it ran.
  void abandon();

  const firmware::Board& board() const { return board_; }
  bool isOpen() const { return open_; }
  // The image bytes received since the last open, in block order.
  const std::vector<uint8_t>& received() const { return image_; }
  int blocksReceived() const { return nextBlock_; }

 private:
  uint8_t open(uint8_t channel, const std::vector<uint8_t>& data);
  std::optional<uint8_t> block(uint8_t frameNumber, const std::vector<uint8_t>& data);
  uint8_t verify(uint8_t channel, const std::vector<uint8_t>& data);
  size_t blockBytes(int block) const;

  const int line_;
  const firmware::Board board_;
  bool open_ = false;
  bool checked_ = false;
  uint32_t length_ = 0;
  int32_t code_ = 0;
  size_t blockSize_ = 0;
  std::vector<uint8_t> image_;
  int nextBlock_ = 0;  // blocks taken whole
  // The block arriving: its number, the next frame number, its bytes.
  int currentBlock_ = -1;
  int nextFrame_ = 0;
  std::vector<uint8_t> pending_;
  std::optional<uint16_t> newVersion_;
};

}  // namespace zv::sim
