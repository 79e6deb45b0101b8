#pragma once

// The vehicle model the app, the simulated vehicles and the tests share: the
// lines and their boards, and the guard word of the mileage write
// (docs/vehicle-protocol.md, "Boards" and "Guard word of command 92"). Beside
// the frame codec, so it depends on nothing of the app.
#include <cstdint>
#include <vector>

namespace zv::vehicle {

struct VehicleLine {
  int type;                           // gRobotType, 0 to 4
  const char* name;                   // Keld, Uvar, Bexa, Tessar, Pivlo: also the line's tag
  uint8_t mainBoard;                  // the main controller, whose registers the app mirrors
  std::vector<uint8_t> batteryBoards;  // the first is the one the app reads
  uint8_t thirdBoard;                 // the dashboard; on Pivlo the Bluetooth board
  bool takesMileageWrite;             // command 92
};

inline constexpr int kLineCount = 5;
// The line of a type number; out-of-range numbers give Keld.
const VehicleLine& vehicleLine(int type);
// Whether a board id is a battery board, or the third board, of any line:
// their replies fill the app's battery and extra mirrors.
bool isBatteryBoard(uint8_t board);
bool isThirdBoard(uint8_t board);

// The main controller's identity words, 218 to 223 (three 32-bit numbers, low
// word first), from which the guard word of command 92 is derived.
inline constexpr int kIdentityRegister = 218;
// guard = w0 ^ rotl32(w1, 8) ^ rotl32(w2, 16)
uint32_t mileageGuardWord(uint32_t w0, uint32_t w1, uint32_t w2);

// The main controller's speed settings, in m/h: the normal top speed and the
// limit-mode top speed (read together, 4 bytes from the first), and the
// limit-mode flag, kept apart from every other setting.
inline constexpr int kNormalSpeedRegister = 0x73;
inline constexpr int kSpeedLimitRegister = 0x74;
inline constexpr int kLimitModeRegister = 0x76;

}  // namespace zv::vehicle
