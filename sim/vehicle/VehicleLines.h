#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::sim {

// The vehicle lines and their boards (docs/vehicle-protocol.md, "Boards").
struct VehicleLine {
  int type;                           // gRobotType, 0 to 4
  const char* name;                   // Keld, Uvar, Bexa, Tessar, Pivlo
  uint8_t mainBoard;                  // the main controller, whose registers the app mirrors
  std::vector<uint8_t> batteryBoards;
  uint8_t thirdBoard;
  bool takesMileageWrite;             // command 92
};

inline constexpr int kLineCount = 5;
// The line of a type number; out-of-range numbers give Keld.
const VehicleLine& vehicleLine(int type);

}  // namespace zv::sim
