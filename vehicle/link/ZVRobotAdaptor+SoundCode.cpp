#include "platform/foundation/NSThread.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

constexpr int kSoundBlock = 0x80;
constexpr int kSoundCode = 0x81;  // 0x81 to 0x84, a byte a digit, low byte first
constexpr int kCodeDigits = 7;
constexpr int kBudgetMs = 2000;
constexpr NSTimeInterval kStep = 0.1;

uint8_t codeByte(int i) {
  const auto word = ZVCmdMap.u16(kSoundCode + i / 2);
  return static_cast<uint8_t>(i % 2 ? word >> 8 : word & 0xFF);
}

bool isCode(const std::string& code) {
  if (code.size() != kCodeDigits) return false;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string ZVRobotAdaptor::soundCode() {
  std::string text;
  for (int i = 0; i < kCodeDigits; ++i) {
    const uint8_t b = codeByte(i);
    text.push_back(b <= 9 ? static_cast<char>('0' + b) : '?');
  }
  return text;
}

bool ZVRobotAdaptor::soundCodeFromVehicle(const std::string& code) {
  if (!isCode(code)) return false;
  auto manager = BLEComunicationManager::sharedManager();
  if (!manager->isConnect()) return false;
  char bytes[8] = {};
  for (int i = 0; i < kCodeDigits; ++i) bytes[i] = static_cast<char>(code[static_cast<size_t>(i)] - '0');
  robotSendWriteMoreCmd(kSoundCode, 4, bytes);
  // The write put the code in the mirror; fill it with bytes no vehicle sends
  // for a code, so that only the vehicle's answer can confirm it.
  for (int r = kSoundCode; r < kSoundCode + 4; ++r) ZVCmdMap.set(r, -1);
  for (int budget = kBudgetMs; budget > 0; budget -= 100) {
    robotSendReadCmd(kSoundBlock, 18);
    NSThread::sleepForTimeInterval(kStep);
    if (ZVCmdMap[kSoundCode] == -1) continue;  // no answer yet
    for (int i = 0; i < 8; ++i) {
      if (codeByte(i) != static_cast<uint8_t>(bytes[i])) return false;
    }
    return true;
  }
  return false;
}
