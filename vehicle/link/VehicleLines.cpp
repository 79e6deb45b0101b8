/*
 * Holds the fixed table of vehicle lines, answers board questions by searching it, and mixes three
 * identity words into the mileage guard.
 */
#include "vehicle/link/VehicleLines.h"

#include <algorithm>
#include <bit>

namespace zv::vehicle {

const VehicleLine& vehicleLine(int type) {
  // Rows are indexed by type, so their order must match the first field. Built on the first call;
  // returned references stay valid afterwards.
  static const std::vector<VehicleLine> lines = {
      {0, "Keld", 1, {15}, 14, false},
      {1, "Uvar", 2, {15}, 14, false},
      {2, "Bexa", 3, {15}, 14, true},
      {3, "Tessar", 4, {19, 20}, 14, false},
      {4, "Pivlo", 5, {37}, 36, true},
  };
  return type >= 0 && type < kLineCount ? lines[static_cast<size_t>(type)] : lines[0];
}

bool isBatteryBoard(uint8_t board) {
  for (int type = 0; type < kLineCount; ++type) {
    const auto& boards = vehicleLine(type).batteryBoards;
    if (std::find(boards.begin(), boards.end(), board) != boards.end()) return true;
  }
  return false;
}

bool isThirdBoard(uint8_t board) {
  for (int type = 0; type < kLineCount; ++type) {
    if (vehicleLine(type).thirdBoard == board) return true;
  }
  return false;
}

// Rotation loses no bits: words 1, 1, 1 give 0x00010101.
uint32_t mileageGuardWord(uint32_t w0, uint32_t w1, uint32_t w2) { return w0 ^ std::rotl(w1, 8) ^ std::rotl(w2, 16); }

}  // namespace zv::vehicle
