/*
 * Receives a firmware image in blocks, checks it and reports its version once the board restarts.
 * The order is open, blocks, verify, restart; open_, checked_ and nextBlock_ record how far it has
 * come. Frames gather in pending_ and reach image_ only when their block is whole. A restart
 * without a successful verify drops the session and yields no new version.
 */
#include "sim/vehicle/BootLoader.h"

#include <algorithm>

namespace zv::sim {

namespace {

constexpr size_t kLargestBlock = 4096;  // what the board can buffer

// Little-endian. The callers check the size first; the top byte is widened before the shift so
// that it cannot run into the sign bit of an int.
uint32_t u32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}
uint16_t u16(const std::vector<uint8_t>& d, size_t at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); }

}  // namespace

std::optional<uint8_t> BootLoader::handle(uint8_t command, uint8_t index, const std::vector<uint8_t>& data) {
  switch (command) {
    case firmware::kOpen:
      return open(index, data);
    case firmware::kBlock:
      return block(index, data);
    case firmware::kVerify:
      return verify(index, data);
    case firmware::kRestart: {
      // The version is read before abandon clears the flags. The answer is OK even when there was
      // nothing to run.
      if (open_ && checked_) {
        if (auto header = firmware::parseImageHeader(image_.data(), image_.size())) newVersion_ = header->version;
      }
      abandon();
      return firmware::kResultOK;
    }
    default:
      return std::nullopt;
  }
}

std::optional<uint16_t> BootLoader::takeNewVersion() {
  auto version = newVersion_;
  newVersion_.reset();
  return version;
}

// image_ and newVersion_ stay as they are, so a version found by a restart can still be taken
// after the link drops.
void BootLoader::abandon() {
  open_ = false;
  checked_ = false;
  currentBlock_ = -1;
  pending_.clear();
}

// The request holds the length in bytes 0 to 3, the check code in 4 to 7 and the block size in 8
// and 9. Every refusal comes before abandon, so a bad request leaves a running session untouched.
uint8_t BootLoader::open(uint8_t channel, const std::vector<uint8_t>& data) {
  if (channel != board_.channel) return firmware::kResultWrongBoard;
  if (data.size() < 10) return firmware::kResultBadRequest;
  const uint32_t length = u32(data, 0);
  const size_t blockSize = u16(data, 8);
  if (length == 0 || length > firmware::kMaxImageBytes) return firmware::kResultBadLength;
  if (blockSize == 0 || blockSize > kLargestBlock) return firmware::kResultBadRequest;
  abandon();
  open_ = true;
  length_ = length;
  code_ = static_cast<int32_t>(u32(data, 4));
  blockSize_ = blockSize;
  image_.clear();
  image_.reserve(length);
  nextBlock_ = 0;
  return firmware::kResultOK;
}

// The last block may be short: 1000 bytes in blocks of 256 give 256 for blocks 0 to 2, 232 for
// block 3 and 0 from block 4 on.
size_t BootLoader::blockBytes(int block) const {
  const size_t start = static_cast<size_t>(block) * blockSize_;
  return start >= length_ ? 0 : std::min(blockSize_, length_ - start);
}

std::optional<uint8_t> BootLoader::block(uint8_t frameNumber, const std::vector<uint8_t>& data) {
  // Only a block's first frame is answered here, so the frames after it do not each bring another
  // error.
  if (!open_) return frameNumber == 0 ? std::optional<uint8_t>(firmware::kResultNotOpen) : std::nullopt;
  if (data.size() < 2) return firmware::kResultBadRequest;
  const int number = u16(data, 0);
  auto refuse = [this](uint8_t result) {
    currentBlock_ = -1;
    pending_.clear();
    return result;
  };
  if (frameNumber == 0) {
    // A block starts afresh, also when it is sent again.
    if (number > nextBlock_) return refuse(firmware::kResultOutOfOrder);
    if (blockBytes(number) == 0) return refuse(firmware::kResultBadRequest);
    currentBlock_ = number;
    nextFrame_ = 0;
    pending_.clear();
  } else if (currentBlock_ != number || frameNumber != nextFrame_) {
    // After a refusal currentBlock_ is -1, and the rest of that block's frames pass in silence
    // until a frame 0 arrives.
    return currentBlock_ < 0 ? std::nullopt : std::optional<uint8_t>(refuse(firmware::kResultOutOfOrder));
  }
  pending_.insert(pending_.end(), data.begin() + 2, data.end());
  ++nextFrame_;
  const size_t want = blockBytes(number);
  if (pending_.size() > want) return refuse(firmware::kResultBadRequest);
  if (pending_.size() < want) return std::nullopt;

  const size_t start = static_cast<size_t>(number) * blockSize_;
  if (image_.size() < start + want) image_.resize(start + want);
  std::copy(pending_.begin(), pending_.end(), image_.begin() + static_cast<std::ptrdiff_t>(start));
  // Sending an earlier block again overwrites its bytes but must not move the progress back.
  nextBlock_ = std::max(nextBlock_, number + 1);
  // The bytes may differ from those verified, so the image needs a new check.
  checked_ = false;
  currentBlock_ = -1;
  pending_.clear();
  return firmware::kResultOK;
}

uint8_t BootLoader::verify(uint8_t channel, const std::vector<uint8_t>& data) {
  if (!open_) return firmware::kResultNotOpen;
  if (channel != board_.channel || data.size() < 4) return firmware::kResultBadRequest;
  // Blocks cannot skip ahead, so a full size means that no block is missing.
  if (image_.size() != length_) return firmware::kResultIncomplete;
  const int32_t code = firmware::checkCode(board_.channel, image_.data(), image_.size());
  // The code computed over the image must equal both the one given at open and the one in this
  // request.
  if (code != code_ || code != static_cast<int32_t>(u32(data, 0))) return firmware::kResultCodeMismatch;
  auto header = firmware::parseImageHeader(image_.data(), image_.size());
  if (!header || header->line != line_ || header->channel != board_.channel) return firmware::kResultNotForBoard;
  checked_ = true;
  return firmware::kResultOK;
}

}  // namespace zv::sim
