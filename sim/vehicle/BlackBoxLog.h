#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zv::sim {

// The black box of one board (docs/vehicle-protocol.md, "Black box"): error
// records from 0x400 on, one every four addresses; past the last record the
// log reads as empty flash, four 0xFFFF words. It answers command 5 and takes
// test controls for the ways a board can fail.
class BlackBoxLog {
 public:
  // Running time (low word, high word), error code, extra word.
  using Record = std::array<uint16_t, 4>;
  // What the board sends back for one request: the index (the address's low
  // byte, or the error byte of a refusal) and the data.
  struct Reply {
    uint8_t index;
    std::vector<uint8_t> data;
  };

  // A record of the running time in seconds, the error code and the extra word.
  static Record record(uint32_t seconds, uint16_t code, uint16_t extra);

  // The records from 0x400 on; at most a full log is kept.
  void setRecords(std::vector<Record> records);
  const std::vector<Record>& records() const { return records_; }
  // Fills the log up to 0xC00: no empty record ends it.
  void fillUp();

  // Every request is refused with this byte (0: answered again).
  void setError(uint8_t error) { error_ = error; }
  // Requests are heard and never answered.
  void setSilent(bool silent) { silent_ = silent; }
  bool isSilent() const { return silent_; }
  // Each answer comes after one for an address far from the one asked (a
  // late answer to an older request), which the app must pass over.
  void setStrayAnswers(bool on) { stray_ = on; }
  // Every answer is for another address than the one asked.
  void setWrongAddress(bool on) { wrongAddress_ = on; }

  // The replies to a request (none when silent). The log is read only while
  // the vehicle is locked; otherwise the board is busy.
  std::vector<Reply> answer(uint8_t index, const std::vector<uint8_t>& data, bool locked) const;

 private:
  Reply recordReply(int address) const;

  std::vector<Record> records_;
  uint8_t error_ = 0;
  bool silent_ = false;
  bool stray_ = false;
  bool wrongAddress_ = false;
};

}  // namespace zv::sim
