#pragma once

// The vehicle's black box as the app and the simulated vehicles both know it
// (docs/vehicle-protocol.md, "Black box"): which boards of a line keep a log,
// and where a board's records lie. Beside the frame codec, so it depends on
// nothing of the app.
#include <cstdint>
#include <vector>

namespace zv::vehicle {

// Records are four words each, at addresses 0x400 to 0xC00 in steps of 4,
// so a board holds at most 513. A record of four 0xFFFF words is empty and
// ends the log.
inline constexpr int kBlackBoxFirstAddress = 0x400;
inline constexpr int kBlackBoxLastAddress = 0xC00;
inline constexpr int kBlackBoxStep = 4;
inline constexpr int kBlackBoxWords = 4;
inline constexpr int kBlackBoxRecords = (kBlackBoxLastAddress - kBlackBoxFirstAddress) / kBlackBoxStep + 1;
// The byte count a request asks for: one record.
inline constexpr uint8_t kBlackBoxRequestBytes = 8;

// Refusals: the index of a reply without data.
inline constexpr uint8_t kBlackBoxNoSuchRecord = 1;  // an address outside the log
inline constexpr uint8_t kBlackBoxBadRequest = 2;    // not [address high byte, 8]
inline constexpr uint8_t kBlackBoxBusy = 4;          // the vehicle is not locked

// The boards whose logs are read, in reading order; none for a line without
// a black box (or a type outside 0 to 4).
const std::vector<uint8_t>& blackBoxBoards(int type);
// Whether the board of the line keeps a log.
bool keepsBlackBox(int type, uint8_t board);

}  // namespace zv::vehicle
