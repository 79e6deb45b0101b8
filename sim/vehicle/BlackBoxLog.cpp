/*
 * Answers requests for error records as a board would, with switches that make it fail in chosen
 * ways. A request passes through the checks in answer, and recordReply then turns the address into
 * a record and its bytes. Addresses past the stored records still get a reply, filled with 0xFFFF
 * words.
 */
#include "sim/vehicle/BlackBoxLog.h"

#include "vehicle/link/BlackBoxBoards.h"

namespace zv::sim {

using namespace zv::vehicle;

namespace {

// Another record's address, far from the one asked, inside the log.
int strayAddress(int address) {
  // Past the end the address wraps to the start of the log: the last address gives the first one
  // plus 0x40.
  const int far = address + 0x40;
  return far <= kBlackBoxLastAddress ? far : kBlackBoxFirstAddress + (far - kBlackBoxLastAddress);
}

}  // namespace

BlackBoxLog::Record BlackBoxLog::record(uint32_t seconds, uint16_t code, uint16_t extra) {
  // The time is split low word first: 70000 seconds is 0x11170, stored as 0x1170 and 1.
  return {static_cast<uint16_t>(seconds & 0xFFFF), static_cast<uint16_t>(seconds >> 16), code, extra};
}

void BlackBoxLog::setRecords(std::vector<Record> records) {
  if (records.size() > static_cast<size_t>(kBlackBoxRecords)) records.resize(kBlackBoxRecords);
  records_ = std::move(records);
}

void BlackBoxLog::fillUp() {
  records_.clear();
  for (int i = 0; i < kBlackBoxRecords; ++i) {
    records_.push_back(record(static_cast<uint32_t>(600 * (i + 1)), static_cast<uint16_t>(1 + i % 40),
                              static_cast<uint16_t>(i)));
  }
}

BlackBoxLog::Reply BlackBoxLog::recordReply(int address) const {
  const int at = (address - kBlackBoxFirstAddress) / kBlackBoxStep;
  const Record empty = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const Record& words = at < static_cast<int>(records_.size()) ? records_[static_cast<size_t>(at)] : empty;
  // The address is split between index and first data byte: 0x508 gives index 0x08 and data
  // starting with 0x05.
  Reply reply{static_cast<uint8_t>(address & 0xFF), {static_cast<uint8_t>(address >> 8)}};
  for (uint16_t w : words) {
    reply.data.push_back(static_cast<uint8_t>(w & 0xFF));
    reply.data.push_back(static_cast<uint8_t>(w >> 8));
  }
  return reply;
}

std::vector<BlackBoxLog::Reply> BlackBoxLog::answer(uint8_t index, const std::vector<uint8_t>& data,
                                                    bool locked) const {
  if (silent_) return {};
  // The form is checked before the set error, so a malformed request gets the bad request byte
  // even while setError is active.
  if (data.size() != 2 || data[1] != kBlackBoxRequestBytes) return {{kBlackBoxBadRequest, {}}};
  if (error_ != 0) return {{error_, {}}};
  if (!locked) return {{kBlackBoxBusy, {}}};
  const int address = index | (data[0] << 8);
  if (address < kBlackBoxFirstAddress || address > kBlackBoxLastAddress ||
      (address - kBlackBoxFirstAddress) % kBlackBoxStep != 0) {
    return {{kBlackBoxNoSuchRecord, {}}};
  }
  // This wins over stray_: the right record is not sent at all.
  if (wrongAddress_) return {recordReply(strayAddress(address))};
  std::vector<Reply> replies;
  if (stray_) replies.push_back(recordReply(strayAddress(address)));
  replies.push_back(recordReply(address));
  return replies;
}

}  // namespace zv::sim
