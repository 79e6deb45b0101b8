#pragma once

// The dashboard's decisions that depend only on the vehicle's line, its
// controller word (register 26) and its texts, apart from the screen.
#include <cstdint>
#include <string>

#include "platform/quartz/CGGeometry.h"

namespace zv::dashboard {

// A serial some vehicles left the factory with: such a vehicle is not ridden.
inline constexpr const char* kPlaceholderSerial = "Z6KQX2207B0042";
// The pairing code vehicles leave the factory with.
inline constexpr const char* kFactoryPairCode = "123456";
inline constexpr const char* kSerialNumberKey = "zv_robot_serialnumber";
inline constexpr const char* kFirmNewVersion = "Notification_FirmNewVersion";

// The controller's version number: the low 12 bits of register 26.
inline int controllerVersion(int16_t word26) { return static_cast<uint16_t>(word26) & 0x0FFF; }

// Declining the firmware update leaves the dashboard: a line-2 controller of
// version 100 or older is not ridden without it.
inline bool mustLeaveWithoutUpdate(int64_t line, int16_t word26) {
  return line == 2 && controllerVersion(word26) <= 100;
}

// The pairing-code invitation: lines 2 and 3 (the lines that ask for the code)
// still on the factory code.
inline bool shouldInviteToChangePairCode(int64_t line, const std::string& code) {
  return (line == 2 || line == 3) && code == kFactoryPairCode;
}

// The newer controllers lay the speed's unit label out beside the digits.
inline bool usesNewLabelLayout(int64_t line, int16_t word26) {
  const int v = controllerVersion(word26);
  return (line == 3 && v > 255) || (line == 2 && v > 293);
}

}  // namespace zv::dashboard
