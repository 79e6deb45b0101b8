/*
 * Turns register mirrors into the values and texts the app shows, and user actions into vehicle
 * commands. Send operations choose the target board from the current line and pass frames to
 * BLEComunicationManager; replies arrive in ZVCmdMap and ZVBmsCmdMap, which the getters scale and
 * format without sending anything. Multi-step operations join the two by requesting, sleeping and
 * polling, so they block and belong off the main thread, where replies are filed. The line also
 * selects rows, gauge ends and storage keys, and the stored unit switch affects distances, speeds
 * and temperatures.
 */
#include "vehicle/link/ZVRobotAdaptor.h"

#include <algorithm>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>

#include "common/ZVDateHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/media/AudioToolbox.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/security/Keychain.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/FirmwareBoards.h"
#include "vehicle/link/VehicleLines.h"
#include "vehicle/link/ZVRegisterMirror.h"

namespace {

// Miles per kilometre, used for distances and speeds alike: 10 km/h shows as 6.2 mph.
constexpr double kMileFactor = 0.621;
constexpr NSTimeInterval kStep = 0.1;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char buffer[128];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, so it is capped at the 127
  // characters the buffer can hold. Longer text is cut, and a formatting error gives an empty
  // string.
  return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

std::shared_ptr<BLEComunicationManager> link() { return BLEComunicationManager::sharedManager(); }

int line() {
  const int64_t t = gRobotType.load();
  return t >= 0 && t < zv::vehicle::kLineCount ? static_cast<int>(t) : 0;
}

const zv::vehicle::VehicleLine& lineInfo() { return zv::vehicle::vehicleLine(line()); }

// Distance or speed: stored / scale, in miles under the unit switch.
std::string distanceText(double km, const char* kmFormat, const char* mileFormat) {
  // Callers pass kilometres or km/h, already scaled from the register; the conversion happens here
  // and must not be done beforehand.
  if (ZVRobotAdaptor::isMile()) return format(mileFormat, km * kMileFactor);
  return format(kmFormat, km);
}

// The first preferred language, used as the suffix of the storage keys; empty when the list is
// empty.
std::string language() {
  const auto languages = NSLocale::preferredLanguages();
  return languages.empty() ? std::string() : languages.front();
}

// The common wait: request, sleep 100 ms, give up when the budget is spent,
// else succeed once the register is non-zero. A register already non-zero
// skips the wait.
bool waitForRegister(int reg, int budget, int readIndex, int readLength) {
  // A stale non-zero value counts as success, so callers that need a fresh answer zero the
  // register first, as bleCodePairFromVehicle does.
  if (ZVCmdMap[reg] != 0) return true;
  for (;;) {
    ZVRobotAdaptor::robotSendReadCmd(readIndex, readLength);
    NSThread::sleepForTimeInterval(kStep);
    // A budget of 2000 allows 20 requests, about two seconds in all. The sleep blocks the calling
    // thread.
    if (budget <= 100) return false;
    budget -= 100;
    if (ZVCmdMap[reg] != 0) return true;
  }
}

bool identityTraffic(char variant) {
  auto manager = link();
  // Clearing first makes the test below count frames from this check on, not earlier traffic.
  manager->clearFrameCount();
  // Variant A sends two requests a round, so its 20 rounds last about four seconds; the other
  // variants send one and last about two.
  const int perRound = variant == 'A' ? 2 : 1;
  for (int round = 0; round < 20; ++round) {
    const int frames = manager->frameCount();
    // Variant B is content with one frame; the others need at least three.
    if (variant == 'B' ? frames >= 1 : frames > 2) return true;
    for (int i = 0; i < perRound; ++i) {
      ZVRobotAdaptor::robotSendReadCmd(178, 2);
      NSThread::sleepForTimeInterval(kStep);
    }
  }
  return false;
}

// Decides which boards must have reported a version, seen as a non-zero register. B needs 102 and
// 104, C needs 103 and 104, D needs 102 and 103, and A asks for nothing more.
bool identityBoards(char variant) {
  switch (variant) {
    case 'B': {
      bool battery = false;
      for (int round = 1; round <= 20; ++round) {
        ZVRobotAdaptor::robotSendReadCmd(102, 6);
        NSThread::sleepForTimeInterval(kStep);
        if (round == 20) break;
        if (ZVRobotAdaptor::isBMSAvailable()) {
          battery = true;
          break;
        }
      }
      // The battery register ends the polling, and register 104 is then looked at once. Both come
      // from the same six-byte read, which covers registers 102 to 104.
      return battery && ZVRobotAdaptor::isBLEAvailable();
    }
    case 'C':
    case 'D': {
      // The register and the one after it must both be non-zero: 103 and 104 for C, 102 and 103
      // for D.
      const int first = variant == 'C' ? 103 : 102;
      for (int round = 0; round < 20; ++round) {
        // Tested before the request, so versions already in the mirror pass without any traffic.
        if (ZVCmdMap[first] != 0 && ZVCmdMap[first + 1] != 0) return true;
        if (variant == 'C') {
          ZVRobotAdaptor::robotSendReadCmd(103, 4);
        } else {
          ZVRobotAdaptor::robotSendReadCmd(102, 6);
        }
        NSThread::sleepForTimeInterval(kStep);
      }
      return false;
    }
    default:
      return true;
  }
}

// Writes the lowest byte first whatever the phone's own byte order: 0x01020304 becomes 04 03 02
// 01.
void putLE32(char* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::shared_ptr<ZVRobotAdaptor> ZVRobotAdaptor::sharedManager() { return zv::sharedInstance<ZVRobotAdaptor>(); }

// ---- target boards ---------------------------------------------------------

unsigned char ZVRobotAdaptor::frameWithCmdID() { return lineInfo().mainBoard; }

// Takes the first board in the line's list, which must not be empty. A request to a particular
// battery board goes through robotSendReadCmdTessarBMSID.
unsigned char ZVRobotAdaptor::batteryBoardID() { return lineInfo().batteryBoards.front(); }

// ---- send operations -------------------------------------------------------

void ZVRobotAdaptor::robotSendReadCmd(int index, int Withlength) {
  // The length is in bytes, two to a register: 4 bytes from 183 bring registers 183 and 184. Index
  // and length are narrowed to one byte, so both must lie in 0 to 255.
  link()->SendReadCmdWithIndex(static_cast<unsigned char>(index), static_cast<unsigned char>(Withlength),
                               frameWithCmdID());
}

void ZVRobotAdaptor::robotSendWriteSingleCmd(int index, short data) {
  link()->SendWriteOneWordCmdWithIndex(static_cast<unsigned char>(index), data, frameWithCmdID());
}

// Wordsnum counts 16-bit words, so pData must supply twice as many bytes: the six-digit pairing
// code is sent as 3 words.
void ZVRobotAdaptor::robotSendWriteMoreCmd(unsigned char index, unsigned char Wordsnum, const char* pData) {
  link()->SendWriteWordsCmdWithIndex(index, Wordsnum, pData, frameWithCmdID());
}

void ZVRobotAdaptor::robotSettingDatelen(unsigned char Datelen, unsigned char Cmd, unsigned char Index,
                                         const char* pData) {
  // Sends a command chosen by the caller instead of a register read or write; the mileage write
  // uses it. Datelen is the payload length in bytes.
  link()->PushFrameWith(frameWithCmdID(), Datelen, Cmd, Index, pData);
}

void ZVRobotAdaptor::robotSendReadCmdBMS(int index, int Withlength) {
  link()->SendReadCmdWithIndex(static_cast<unsigned char>(index), static_cast<unsigned char>(Withlength),
                               batteryBoardID());
}

void ZVRobotAdaptor::robotSendReadCmdTessarBMSID(unsigned char board, int index, int Withlength) {
  link()->SendReadCmdWithIndex(static_cast<unsigned char>(index), static_cast<unsigned char>(Withlength), board);
}

// ---- single-frame commands -------------------------------------------------

void ZVRobotAdaptor::lock() { robotSendWriteSingleCmd(112, 1); }

// The result tells whether the link is up after sending, not whether the vehicle obeyed. The same
// holds for the other single-frame commands that return a bool; the status word in register 178
// shows the lock bit once it has been read again.
bool ZVRobotAdaptor::unlock() {
  robotSendWriteSingleCmd(112, 0);
  return link()->isConnect();
}

bool ZVRobotAdaptor::limitMode() {
  robotSendWriteSingleCmd(zv::vehicle::kLimitModeRegister, 1);
  return link()->isConnect();
}

bool ZVRobotAdaptor::sendUpdateCmd() {
  // 64 bytes from register 31 cover registers 31 to 62 in one request: work mode, battery levels,
  // speeds, distances, times and body temperature. Voltages, from register 71 on, are outside it.
  robotSendReadCmd(31, 64);
  return link()->isConnect();
}

// The command must point at four bytes, since two words are sent. The read after it refreshes both
// wheel speeds, registers 39 and 40.
bool ZVRobotAdaptor::sendRemotrolCmdAndReadSpeed(const char* command) {
  if (command == nullptr) return false;
  robotSendWriteMoreCmd(122, 2, command);
  robotSendReadCmd(39, 4);
  return link()->isConnect();
}

bool ZVRobotAdaptor::readCmd() {
  robotSendReadCmd(178, 2);
  return link()->isConnect();
}

bool ZVRobotAdaptor::powerOffCmd() {
  robotSendWriteSingleCmd(121, 1);
  return link()->isConnect();
}

void ZVRobotAdaptor::sendRemoteCmd(short word) { robotSendWriteSingleCmd(122, word); }
void ZVRobotAdaptor::maxSpeedCmd() { robotSendReadCmd(125, 2); }
void ZVRobotAdaptor::readBool() { robotSendReadCmd(178, 2); }

// Zeroes the mirrored status word, so its flags read false until the vehicle answers the request
// sent here. It then blocks the caller for 20 ms.
void ZVRobotAdaptor::clearCmd() {
  ZVCmdMap.set(178, 0);
  robotSendReadCmd(178, 2);
  NSThread::sleepForTimeInterval(0.02);
}

void ZVRobotAdaptor::phoneShake() { AudioServicesPlaySystemSound(kSystemSoundID_Vibrate); }

// ---- multi-step operations -------------------------------------------------

char ZVRobotAdaptor::identityCheckVariant() {
  switch (line()) {
    case 2:
      return 'C';
    case 3:
      return 'D';
    case 4:
      return 'B';
    default:
      return 'A';
  }
}

// Runs the identity check on a background queue and reports on the main queue, through exactly one
// of the two blocks. The steps go from serial number to firmware version, traffic and boards, and
// the first failure skips the rest.
void ZVRobotAdaptor::checkRobotInfoSuccess(Block success, Block failure) {
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [success, failure] {
    const char variant = identityCheckVariant();
    // Fourteen bytes from register 16 are the serial number, and register 26 is the firmware
    // version. Variant B gets three seconds for the serial instead of two.
    const bool ok = waitForRegister(16, variant == 'B' ? 3000 : 2000, 16, 14) && waitForRegister(26, 2000, 26, 2) &&
                    identityTraffic(variant) && identityBoards(variant);
    Block outcome = ok ? success : failure;
    if (outcome) dispatch_async(dispatch_get_main_queue(), outcome);
  });
}

// Asks for the board versions on a background queue and runs done on the main queue whether or not
// all of them arrived, so the caller must look at the registers itself.
void ZVRobotAdaptor::readBoardVersions(Block done) {
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [done] {
    const auto& boards = zv::firmware::boardsOfLine(static_cast<int>(line()));
    auto allRead = [&boards] {
      // A line with no boards counts as all read, because all_of is true for an empty range.
      return std::all_of(boards.begin(), boards.end(),
                         [](const zv::firmware::Board& b) { return ZVCmdMap[b.versionRegister] != 0; });
    };
    // The first round is sent even when all versions are known, which refreshes them; later rounds
    // run while one is still zero. Ten rounds take about one second.
    for (int round = 0; round < 10 && (round == 0 || !allRead()); ++round) {
      robotSendReadCmd(0x1A, 2);
      robotSendReadCmd(0x66, 6);
      NSThread::sleepForTimeInterval(0.1);
    }
    if (done) dispatch_async(dispatch_get_main_queue(), done);
  });
}

// Exactly six ASCII digits. bleCodePairFromVehicle relies on the length, since it sends six bytes
// straight from the string.
bool ZVRobotAdaptor::isPairingCode(const std::string& code) {
  return code.size() == 6 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ZVRobotAdaptor::forgetPairing(const std::string& serial) {
  link()->removelastPeripheralIdentifier();
  const int64_t line = gRobotType.load();
  // Compares the raw type instead of line(), so a type out of range removes no stored code.
  if (line == 2 || line == 3) zv::Keychain::removeItemForKey(pairCodeKey(serial));
}

// Writes the code, clears its mirror, then waits for the vehicle to report it back. False covers a
// malformed code, no answer within the budget and an answer with another code. It blocks for up to
// about two seconds.
bool ZVRobotAdaptor::bleCodePairFromVehicle(const std::string& code) {
  if (!isPairingCode(code)) return false;
  robotSendWriteMoreCmd(23, 3, code.data());
  // The write put the new code in the mirror; clear it so that only the
  // vehicle's answer can confirm it.
  for (int r = 23; r <= 25; ++r) ZVCmdMap.set(r, 0);
  if (!waitForRegister(23, 2000, 23, 6)) return false;
  // The wait ends on any non-zero first register, so the whole text is compared before the write
  // counts as confirmed.
  return ZVCmdMap.text(23, 6) == code;
}

// Combines three 32-bit values, held in six registers from kIdentityRegister on, so those 12 bytes
// must have been read first; writeMileageIntoVehicle does that just before calling this.
uint32_t ZVRobotAdaptor::mileageGuardWord() {
  constexpr int kIdentity = zv::vehicle::kIdentityRegister;
  return zv::vehicle::mileageGuardWord(ZVCmdMap.u32(kIdentity), ZVCmdMap.u32(kIdentity + 2),
                                       ZVCmdMap.u32(kIdentity + 4));
}

// Writes the mileage with a guard word computed from the vehicle's identity, then polls until
// registers 183 and 184 show the same metres. It sleeps between steps, so it must run off the main
// thread.
bool ZVRobotAdaptor::writeMileageIntoVehicle(const std::string& mileageKm) {
  // The vehicle keeps metres in 32 bits: a negative mileage or one beyond
  // that would be written as some other distance, so it is not written.
  const int64_t km = NSString::integerValue(mileageKm);
  // The largest mileage accepted is 4294967 km, or 4294967000 metres; one kilometre more would
  // pass the 32-bit limit of 4294967295.
  if (km < 0 || km > int64_t{UINT32_MAX} / 1000) return false;
  // A line that takes no mileage write reports success without sending anything.
  if (!lineInfo().takesMileageWrite) return true;
  // Zeroing the first identity register forces a fresh read, so the guard word is not built on
  // identity values left from before.
  ZVCmdMap.set(zv::vehicle::kIdentityRegister, 0);
  if (!waitForRegister(zv::vehicle::kIdentityRegister, 2000, zv::vehicle::kIdentityRegister, 12)) return false;

  const auto metres = static_cast<uint32_t>(km * 1000);
  char data[8];
  // The payload is the guard word in bytes 0 to 3 and the metres in bytes 4 to 7, both low byte
  // first.
  putLE32(data, mileageGuardWord());
  putLE32(data + 4, metres);
  robotSettingDatelen(8, 92, 0, data);
  NSThread::sleepForTimeInterval(kStep);

  // Read back all 32 bits over a value that cannot be mistaken for the
  // answer: a zeroed register would already "match" any mileage whose low
  // word is 0.
  ZVCmdMap.set(183, static_cast<int16_t>(~metres & 0xFFFF));
  // The complement differs from the target in each bit: for 65536 metres, 0x00010000, the two
  // registers are preset to 0xFFFF and 0xFFFE. A match therefore needs new register contents.
  ZVCmdMap.set(184, static_cast<int16_t>(~metres >> 16));
  robotSendReadCmd(183, 4);
  NSThread::sleepForTimeInterval(kStep);
  robotSendReadCmd(183, 4);
  // Ten rounds at most, each with two sleeps of 100 ms, which is the 200 taken from the budget.
  for (int budget = 2000; budget > 0; budget -= 200) {
    if (ZVCmdMap.u32(183) == metres) return true;
    robotSendReadCmd(183, 4);
    NSThread::sleepForTimeInterval(kStep);
    // The write is sent again in each round without a match, so a lost frame does not end the
    // attempt.
    robotSettingDatelen(8, 92, 0, data);
    NSThread::sleepForTimeInterval(kStep);
  }
  return false;
}

// Asks for the total mileage until a frame has been counted. The blocks run on the background
// queue, unlike those of checkRobotInfoSuccess, so a caller that touches the screen must switch to
// the main queue itself.
void ZVRobotAdaptor::getTotalMileageSuccess(Block success, Block failure) {
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [success, failure] {
    auto manager = link();
    manager->clearFrameCount();
    // The loop runs for budgets from 1600 down to 200, so at most 15 requests go out in about 1.5
    // seconds.
    for (int budget = 1600; budget > 100; budget -= 100) {
      if (manager->frameCount() >= 1) {
        // The blocks carry no value; total_Distance reads the result from register 183.
        if (success) success();
        return;
      }
      robotSendReadCmd(183, 4);
      NSThread::sleepForTimeInterval(kStep);
    }
    if (failure) failure();
  });
}

// ---- values ----------------------------------------------------------------

std::string ZVRobotAdaptor::robotSerialNumber() { return ZVCmdMap.text(16, 14); }

std::optional<std::string> ZVRobotAdaptor::batterySerialNumber() {
  if (line() < 2) return std::nullopt;
  return ZVBmsCmdMap.text(16, 14);
}

std::string ZVRobotAdaptor::blePairingCode() {
  std::string code;
  for (size_t i = 0; i < 6; ++i) {
    uint8_t b = ZVCmdMap.byteAt(23 * 2 + i);
    // A byte up to 47 is taken as the digit's value and becomes a character: 5 turns into '5'. A
    // byte of 48 or more is kept, so codes stored as text read the same. An unread mirror gives
    // "000000".
    if (b <= 47) b = static_cast<uint8_t>(b + 48);
    code.push_back(static_cast<char>(b));
  }
  return code;
}

std::string ZVRobotAdaptor::firmVersion() {
  const uint16_t v = ZVCmdMap.u16(26);
  // Each part is one hex digit and the top four bits are ignored: 0x1234 gives V2.3.4.
  return format("V%d.%d.%d", (v >> 8) & 0xF, (v >> 4) & 0xF, v & 0xF);
}

// Registers 222 and 223 as one hexadecimal number, lower-case and without leading zeros.
std::string ZVRobotAdaptor::extracode() { return format("%x", ZVCmdMap.u32(222)); }

std::string ZVRobotAdaptor::totalDistance() {
  // Registers 41 and 42 hold metres: 12340 shows as 12.34Km, or as 7.66ml under the mile switch.
  return distanceText(ZVCmdMap.u32(41) / 1000.0, "%.2fKm", "%.2fml");
}
// Hundredths of a kilometre in one signed register, unlike the 32-bit metres of the total: 1250 is
// 12.50 km.
std::string ZVRobotAdaptor::singleRidMileage() { return distanceText(ZVCmdMap[47] / 100.0, "%.2fKm", "%.2fml"); }
std::string ZVRobotAdaptor::residualRidMileage() { return distanceText(ZVCmdMap[37] / 100.0, "%.2fKm", "%.2fml"); }
// Thousandths of a km/h, read as signed, so a negative wheel speed keeps its minus sign here;
// robotCurrentSpeed works with absolute values.
std::string ZVRobotAdaptor::currentLeftSpeed() { return distanceText(ZVCmdMap[39] / 1000.0, "%.1fKm/h", "%.1fmph"); }
std::string ZVRobotAdaptor::currentRightSpeed() { return distanceText(ZVCmdMap[40] / 1000.0, "%.1fKm/h", "%.1fmph"); }

std::string ZVRobotAdaptor::bodyTemp() {
  // Tenths of a degree Celsius. The mile switch also selects Fahrenheit: 253 is 25.3°C, shown as
  // 77.5°F.
  const double c = ZVCmdMap[62] / 10.0;
  if (isMile()) return format("%.1f°F", c * 9 / 5 + 32);
  return format("%.1f°C", c);
}

std::string ZVRobotAdaptor::batteryElectriVehicle() { return format("%d%%", ZVCmdMap[34]); }
std::string ZVRobotAdaptor::batteryElectric1() { return format("%d%%", ZVCmdMap[35]); }
std::string ZVRobotAdaptor::batteryElectric2() { return format("%d%%", ZVCmdMap[36]); }
// Voltages, currents and angles are stored in hundredths: 5432 shows as 54.32V.
std::string ZVRobotAdaptor::driveVoltage() { return format("%.2fV", ZVCmdMap[71] / 100.0); }
std::string ZVRobotAdaptor::voltageBattery1() { return format("%.2fV", ZVCmdMap[72] / 100.0); }
std::string ZVRobotAdaptor::voltageBattery2() { return format("%.2fV", ZVCmdMap[73] / 100.0); }
std::string ZVRobotAdaptor::voltage12() { return format("%.2fV", ZVCmdMap[74] / 100.0); }
std::string ZVRobotAdaptor::voltage5() { return format("%.2fV", ZVCmdMap[75] / 100.0); }
std::string ZVRobotAdaptor::systemCurrent() { return format("%.2fA", ZVCmdMap[80] / 100.0); }
std::string ZVRobotAdaptor::totalCurrentMOT11() { return format("%.2fA", ZVCmdMap[81] / 100.0); }
std::string ZVRobotAdaptor::totalCurrentMOT12() { return format("%.2fA", ZVCmdMap[82] / 100.0); }
std::string ZVRobotAdaptor::currentMOT11() { return format("%.2fA", ZVCmdMap[83] / 100.0); }
std::string ZVRobotAdaptor::currentMOT12() { return format("%.2fA", ZVCmdMap[84] / 100.0); }
std::string ZVRobotAdaptor::pitchAngle() { return format("%.2f°", ZVCmdMap[97] / 100.0); }
std::string ZVRobotAdaptor::rollAngle() { return format("%.2f°", ZVCmdMap[98] / 100.0); }
// The rotation rates are in tenths, unlike the angles: 125 shows as 12.50°/s.
std::string ZVRobotAdaptor::pitchGyroSpeed() { return format("%.2f°/s", ZVCmdMap[99] / 10.0); }
std::string ZVRobotAdaptor::rollGyroSpeed() { return format("%.2f°/s", ZVCmdMap[100] / 10.0); }

std::string ZVRobotAdaptor::singleRunTime() { return ZVDateHelper::formatDate(ZVCmdMap[58]); }
// Register 59 holds seconds; averageSpeedValue divides the distance of the same trip by it.
std::string ZVRobotAdaptor::singleRidTime() { return ZVDateHelper::formatDate(ZVCmdMap[59]); }
std::string ZVRobotAdaptor::singleAssistanceTime() { return ZVDateHelper::formatDate(ZVCmdMap[60]); }
std::string ZVRobotAdaptor::singleRemoteTime() { return ZVDateHelper::formatDate(ZVCmdMap[61]); }
std::string ZVRobotAdaptor::totalRidTime() { return ZVDateHelper::formatDate(static_cast<int>(ZVCmdMap.u32(52))); }
std::string ZVRobotAdaptor::totalAssistanceTime() {
  return ZVDateHelper::formatDate(static_cast<int>(ZVCmdMap.u32(54)));
}
std::string ZVRobotAdaptor::totalRemoTime() { return ZVDateHelper::formatDate(static_cast<int>(ZVCmdMap.u32(56))); }

std::vector<std::string> ZVRobotAdaptor::mainCellArray() {
  return {NSLocalizedString("s_singelTime"),       NSLocalizedString("list_single_mileage"),
          NSLocalizedString("OdometerOfRiding"),   NSLocalizedString("VehicleTemperature"),
          NSLocalizedString("s_avgspeed"),         NSLocalizedString("")};
}

std::string ZVRobotAdaptor::contentString(const std::string& cause, const std::string& solution) {
  return NSLocalizedString("CauseOfError") + "\r\n\n" + cause + "\n\n" + NSLocalizedString("SolutionSuggestion") +
         "\r\n\n" + solution;
}

std::string ZVRobotAdaptor::robotCurrentWorkMode() { return getWorkMode(ZVCmdMap.u16(31)); }
std::string ZVRobotAdaptor::robotSwitch() { return getBitStringForInt(ZVCmdMap[32]); }

// Returns a localisation key, not display text; baseInfor passes it through NSLocalizedString. Any
// code above 3 gives the unknown key.
std::string ZVRobotAdaptor::getWorkMode(unsigned long long code) {
  switch (code) {
    case 0:
      return "zv_workmode_normal";
    case 1:
      return "zv_workmode_assist";
    case 2:
      return "zv_workmode_remote";
    case 3:
      return "zv_workmode_lock";
    default:
      return "zv_workmode_unknown";
  }
}

std::string ZVRobotAdaptor::getBitStringForInt(int value) {
  std::string bits;
  // Highest bit first, always 16 characters: 5 gives 0000000000000101. A negative register value
  // gives its 16-bit pattern, so -1 is sixteen ones.
  for (int bit = 15; bit >= 0; --bit) bits.push_back((value >> bit) & 1 ? '1' : '0');
  return bits;
}

// Registers 183 and 184, in metres, returned in kilometres whatever the unit switch says.
float ZVRobotAdaptor::total_Distance() { return static_cast<float>(ZVCmdMap.u32(183) / 1000.0); }
short ZVRobotAdaptor::maxSpeedRemote() { return ZVCmdMap[125]; }
short ZVRobotAdaptor::temperature() { return ZVCmdMap[187]; }
bool ZVRobotAdaptor::isHandleAvailable() { return (ZVCmdMap.u16(178) >> 9) & 1; }

// The flag getters test bits of the mirrored register 178 and send nothing; readCmd or readBool
// asks for a fresh word. Until one arrives, an empty mirror makes them all false.
bool ZVRobotAdaptor::isLock() { return ZVCmdMap.u16(178) & 0x01; }
bool ZVRobotAdaptor::isStand() { return (ZVCmdMap.u16(178) >> 1) & 1; }
bool ZVRobotAdaptor::isTessarlifted() { return (ZVCmdMap.u16(178) >> 2) & 1; }
bool ZVRobotAdaptor::isLimitspeed() { return (ZVCmdMap.u16(178) >> 3) & 1; }
bool ZVRobotAdaptor::remoteStatus() { return (ZVCmdMap.u16(178) >> 4) & 1; }
bool ZVRobotAdaptor::isAlerm() { return (ZVCmdMap.u16(178) >> 5) & 1; }
bool ZVRobotAdaptor::isBothFeetOn() { return (ZVCmdMap.u16(178) >> 6) & 1; }
bool ZVRobotAdaptor::isHandlebar() { return isHandleAvailable(); }
// A board counts as present when its version register is non-zero, so before the first read of
// registers 102 to 104 none is.
bool ZVRobotAdaptor::isBMSAvailable() { return ZVCmdMap[102] != 0; }
bool ZVRobotAdaptor::isBLEAvailable() { return ZVCmdMap[104] != 0; }
std::string ZVRobotAdaptor::pushRobotType() { return std::to_string(line()); }

// This is the remaining range, not the distance covered.
std::string ZVRobotAdaptor::mileage() { return residualRidMileage(); }

namespace {
// The mean of both wheels without their signs, in km/h: 6000 and -4000 give 5.0. With the signs
// kept, a vehicle turning on the spot would seem to stand still.
double currentSpeedKmh() { return (std::abs(ZVCmdMap[39]) + std::abs(ZVCmdMap[40])) / 2.0 / 1000.0; }
}  // namespace

std::string ZVRobotAdaptor::robotCurrentSpeed() { return distanceText(currentSpeedKmh(), "%.1f", "%.1f"); }

float ZVRobotAdaptor::speedValue() {
  return static_cast<float>(isMile() ? currentSpeedKmh() * kMileFactor : currentSpeedKmh());
}

// Compares in km/h whatever the unit switch says. An empty mirror reads as speed 0, so the
// registers should be refreshed first, as the menu does before opening remote control.
bool ZVRobotAdaptor::isTooFastForRemoteControl() { return currentSpeedKmh() >= kRemoteControlMaxKmh; }

double ZVRobotAdaptor::fullScaleValue() {
  // km/h at the end of the speed gauge, by line.
  static const double kFullScale[] = {30, 30, 30, 20, 40};
  // The index comes from line(), so a new vehicle line needs an entry in this table and in the one
  // in normalSpeedArray.
  const double v = kFullScale[line()];
  return isMile() ? v * kMileFactor : v;
}

// Already in the display unit, like fullScaleValue, so both can be placed on one gauge.
double ZVRobotAdaptor::redDottedLine() { return limitSpeedVaue(); }

short ZVRobotAdaptor::batterCount() { return ZVCmdMap[34]; }
short ZVRobotAdaptor::batterFirstCount() { return ZVCmdMap[35]; }
short ZVRobotAdaptor::batterSecondCount() { return ZVCmdMap[36]; }
bool ZVRobotAdaptor::isDoubleBattery() { return line() == 3 && ZVCmdMap[103] != 0; }

// ---- units -----------------------------------------------------------------

bool ZVRobotAdaptor::isMile() { return NSUserDefaults::standardUserDefaults()->boolForKey("g_isMile"); }

// Plain km/h numbers in the same order as limitSpeedArray, which gives the display texts: index 0
// is 4 km/h in both.
std::vector<std::string> ZVRobotAdaptor::limitSpeed() { return {"4", "5", "6", "7", "8", "9", "10"}; }

std::vector<std::string> ZVRobotAdaptor::limitSpeedArray() {
  std::vector<std::string> out;
  for (int v = 4; v <= 10; ++v) out.push_back(mileValue(v));
  return out;
}

// Takes km/h: 4 gives "4.0", or "2.5" in miles. Mixing int and double in the conditional yields a
// double, as the format requires.
std::string ZVRobotAdaptor::mileValue(int value) { return format("%.1f", isMile() ? value * kMileFactor : value); }

// Thousandths of a km/h, left in km/h; limitSpeedVaue is the version that follows the unit switch.
double ZVRobotAdaptor::limitSpeedVaue_origin() { return ZVCmdMap[116] / 1000.0; }

double ZVRobotAdaptor::limitSpeedVaue() {
  const double v = limitSpeedVaue_origin();
  return isMile() ? v * kMileFactor : v;
}

// ---- line tag and cache keys -----------------------------------------------

std::string ZVRobotAdaptor::robotTag() { return lineInfo().name; }

std::string ZVRobotAdaptor::firmwareName() { return robotTag(); }

// Storage keys carry the line name and the language, so texts kept for one vehicle or language are
// not shown for another. Code 14 gives the line name followed by _error_code_14_ and the language.
// Changing a key's form makes text stored under the old one unreachable.
std::string ZVRobotAdaptor::errorCode(const std::string& code) {
  return robotTag() + "_error_code_" + code + "_" + language();
}
std::string ZVRobotAdaptor::warningCode(const std::string& code) {
  return robotTag() + "_warning_code_" + code + "_" + language();
}
std::string ZVRobotAdaptor::dashboardTipKey() { return robotTag() + "_dashboard_tip_" + language(); }
std::string ZVRobotAdaptor::remainMileageTipKey() { return robotTag() + "_remain_mileage_tip_" + language(); }
std::string ZVRobotAdaptor::errorCodeTimestampKey() { return robotTag() + "_error_code_timestamp_key_" + language(); }
std::string ZVRobotAdaptor::warningCodeTimestampKey() {
  return robotTag() + "_warning_code_timestamp_key_" + language();
}
std::string ZVRobotAdaptor::dashboardHelpTimestampKey() {
  return robotTag() + "_dashboard_help_code_timestamp_key_" + language();
}

namespace {
// Tells a missing entry from a stored empty string: the first gives no value. The tip getters pass
// that on, while the timestamp getters turn it into an empty string.
std::optional<std::string> storedText(const std::string& key) {
  const auto value = NSUserDefaults::standardUserDefaults()->objectForKey(key);
  if (value.is_null()) return std::nullopt;
  return NSUserDefaults::standardUserDefaults()->stringForKey(key);
}
}  // namespace

std::optional<std::string> ZVRobotAdaptor::dashboardTip() { return storedText(dashboardTipKey()); }
std::optional<std::string> ZVRobotAdaptor::remainMileageTip() { return storedText(remainMileageTipKey()); }
std::string ZVRobotAdaptor::errorCodeTimestamp() { return storedText(errorCodeTimestampKey()).value_or(""); }
std::string ZVRobotAdaptor::warningCodeTimestamp() { return storedText(warningCodeTimestampKey()).value_or(""); }
std::string ZVRobotAdaptor::dashboardHelpTimestamp() { return storedText(dashboardHelpTimestampKey()).value_or(""); }


// ---- error and warning state -----------------------------------------------

namespace {

constexpr int kErrorCode = 180;
constexpr int kWarningCode = 181;

// Expects degrees Celsius, so callers scale first: batteryTemp divides its register by 10, while
// driverTemp passes register 187 as it is.
std::string temperatureText(double celsius) {
  if (ZVRobotAdaptor::isMile()) return format("%.1f°F", celsius * 9 / 5 + 32);
  return format("%.1f°C", celsius);
}

std::string versionText(uint16_t v) { return format("V%d.%d.%d", (v >> 8) & 0xF, (v >> 4) & 0xF, v & 0xF); }

nlohmann::json row(const char* titleKey, const std::string& value) {
  return {{"title", NSLocalizedString(titleKey)}, {"value", value}};
}

bool statusBit(int bit) { return (ZVCmdMap.u16(178) >> bit) & 1; }

}  // namespace

// Returns the code itself, with 0 for no error. Reading it unsigned keeps codes above 32767
// positive in the text and in the storage key.
int ZVRobotAdaptor::isError() { return ZVCmdMap.u16(kErrorCode); }
int ZVRobotAdaptor::isWarning() { return ZVCmdMap.u16(kWarningCode); }

// Gives exactly two strings, title and explanation, and both are empty without an error, so
// callers may index either one.
std::vector<std::string> ZVRobotAdaptor::errorStr() {
  const int code = isError();
  if (code == 0) return {"", ""};
  const std::string number = std::to_string(code);
  // The server's text for the code, when the dashboard has fetched it.
  auto text = storedText(errorCode(number));
  return {NSLocalizedString("s_vehicleError") + " " + number,
          text && !text->empty() ? *text : NSLocalizedString("s_unknownError")};
}

std::string ZVRobotAdaptor::warningStr() {
  const int code = isWarning();
  if (code == 0) return "";
  auto text = storedText(warningCode(std::to_string(code)));
  // The number is added to the fallback text alone, because + binds tighter than the conditional;
  // a stored text is returned unchanged.
  return text && !text->empty() ? *text : NSLocalizedString("s_vehicleWarning") + " " + std::to_string(code);
}

// ---- further values --------------------------------------------------------

std::string ZVRobotAdaptor::totalRunningTime() {
  // Added in 64 bits because three 32-bit times could wrap around. The sum is then capped to what
  // the int parameter of formatDate can hold.
  const uint64_t total = uint64_t{ZVCmdMap.u32(52)} + ZVCmdMap.u32(54) + ZVCmdMap.u32(56);
  return ZVDateHelper::formatDate(static_cast<int>(std::min<uint64_t>(total, INT32_MAX)));
}

std::string ZVRobotAdaptor::driverTemp() { return temperatureText(ZVCmdMap[187]); }
std::string ZVRobotAdaptor::current() { return systemCurrent(); }
std::string ZVRobotAdaptor::voltage() { return driveVoltage(); }
// Volts times amperes, both stored in hundredths: 5400 and 250 give 54.00 × 2.50 = 135.0W. A
// negative current gives negative power.
std::string ZVRobotAdaptor::power() { return format("%.1fW", ZVCmdMap[71] / 100.0 * (ZVCmdMap[80] / 100.0)); }

std::string ZVRobotAdaptor::firmwareVersionStr() {
  const uint16_t v = ZVCmdMap.u16(26);
  return format("%d.%d.%d", (v >> 8) & 0xF, (v >> 4) & 0xF, v & 0xF);
}

float ZVRobotAdaptor::averageSpeedValue() {
  const int seconds = ZVCmdMap[59];
  // Avoids dividing by zero before the trip has a riding time; a negative reading also gives 0.
  if (seconds <= 0) return 0;
  // Hundredths of a kilometre over hours: 500 and 1200 seconds are 5 km in a third of an hour, or
  // 15 km/h.
  const double kmh = (ZVCmdMap[47] / 100.0) / (seconds / 3600.0);
  return static_cast<float>(isMile() ? kmh * kMileFactor : kmh);
}

std::string ZVRobotAdaptor::normalSpeed() {
  const double kmh = ZVCmdMap[zv::vehicle::kNormalSpeedRegister] / 1000.0;
  return format("%.1f", isMile() ? kmh * kMileFactor : kmh);
}

std::vector<std::string> ZVRobotAdaptor::normalSpeedArray() {
  // Above the highest limit-mode speed, up to the end of the line's gauge.
  static const int kFullScale[] = {30, 30, 30, 20, 40};
  std::vector<std::string> out;
  for (int v = 11; v <= kFullScale[line()]; ++v) out.push_back(mileValue(v));
  return out;
}

// ---- battery board ---------------------------------------------------------

namespace {
// Indexes into ZVBmsCmdMap, not the main map. The cycle time is a 32-bit value filling registers
// 31 and 32, which is why the next index is 33.
constexpr int kBmsStatus = 27, kBmsTemperature = 28, kBmsCapacity = 29, kBmsCycles = 30, kBmsCycleTime = 31,
              kBmsProduced = 33, kBmsLevel = 34;
}  // namespace

std::string ZVRobotAdaptor::batteryStatus() { return getBitStringForInt(ZVBmsCmdMap[kBmsStatus]); }
std::string ZVRobotAdaptor::batteryTemp() { return temperatureText(ZVBmsCmdMap[kBmsTemperature] / 10.0); }
std::string ZVRobotAdaptor::batteryLevel() { return format("%d%%", ZVBmsCmdMap[kBmsLevel]); }
std::string ZVRobotAdaptor::batteryPercent() { return format("%d", ZVBmsCmdMap[kBmsLevel]); }

std::string ZVRobotAdaptor::batteryProducer() {
  // The maker's two characters follow "BT" in the pack serial.
  const std::string serial = ZVBmsCmdMap.text(16, 14);
  // The length check keeps substr within the text and makes sure both characters are there: "BT7K"
  // gives "7K". A serial with another prefix, or one not yet read, gives an empty string.
  if (serial.size() < 4 || serial.compare(0, 2, "BT") != 0) return "";
  return filterSerial(serial.substr(2, 2));
}

std::string ZVRobotAdaptor::produceDate() {
  const uint16_t packed = ZVBmsCmdMap.u16(kBmsProduced);
  // Seven bits of years since 2000, four of month and five of day: 10863 is 21, 3 and 15, so
  // 2021-03-15.
  const int year = 2000 + (packed >> 9), month = (packed >> 5) & 0xF, day = packed & 0x1F;
  // An unread register or an impossible month or day 0 gives an empty string instead of an odd
  // date.
  if (packed == 0 || month < 1 || month > 12 || day < 1) return "";
  return format("%04d-%02d-%02d", year, month, day);
}

std::string ZVRobotAdaptor::batteryCapacitance() { return format("%umAh", unsigned{ZVBmsCmdMap.u16(kBmsCapacity)}); }
std::string ZVRobotAdaptor::batteryVersion() { return versionText(ZVBmsCmdMap.u16(26)); }
std::string ZVRobotAdaptor::batteryCycleCount() { return format("%u", unsigned{ZVBmsCmdMap.u16(kBmsCycles)}); }
std::string ZVRobotAdaptor::batteryCycleTime() {
  // Capped before the cast, since an unsigned value above INT32_MAX would not fit the int
  // parameter.
  return ZVDateHelper::formatDate(static_cast<int>(std::min<uint32_t>(ZVBmsCmdMap.u32(kBmsCycleTime), INT32_MAX)));
}

bool ZVRobotAdaptor::bms1availabel() { return line() == 3 && ZVCmdMap[102] != 0; }
bool ZVRobotAdaptor::bms2availabel() { return line() == 3 && ZVCmdMap[103] != 0; }
// Bit 0 stands for the first battery and bit 1 for the second: 3 means both, 2 the second alone.
// Lines other than 3 give 0, because both checks require that line.
int ZVRobotAdaptor::checkTessarBMSStatus() { return (bms1availabel() ? 1 : 0) | (bms2availabel() ? 2 : 0); }
bool ZVRobotAdaptor::isDoubleBatteryDefault() { return bms1availabel() && bms2availabel(); }

// ---- status word, further bits ---------------------------------------------

bool ZVRobotAdaptor::isTeachStepOk() { return statusBit(7); }
bool ZVRobotAdaptor::isReadNewFirstState() { return statusBit(8); }
bool ZVRobotAdaptor::isPractice() { return statusBit(10); }
bool ZVRobotAdaptor::isNeedTip() { return statusBit(11); }
bool ZVRobotAdaptor::isMaxSpeedRemote() { return statusBit(12); }

// ---- pairing code ----------------------------------------------------------

std::string ZVRobotAdaptor::pairCodeKey(const std::string& serial) { return "ble_paircode_" + serial; }

// True when the code remembered for this serial equals the one now in the mirror, so registers 16
// to 25 must have been read first. blePairingCode yields characters for either way the vehicle
// stores digits, so the comparison is text against text.
bool ZVRobotAdaptor::noNeedToInputPairCode() {
  // Without a serial there is no vehicle to remember a code for.
  const std::string serial = robotSerialNumber();
  if (serial.empty()) return false;
  const auto stored = zv::Keychain::stringForKey(pairCodeKey(serial));
  // A code changed on the vehicle since (by another phone) must be asked for.
  return stored && stored->size() == 6 && *stored == blePairingCode();
}

// ---- information rows ------------------------------------------------------

nlohmann::json ZVRobotAdaptor::baseInfor() {
  nlohmann::json rows = nlohmann::json::array();
  rows.push_back(row("s_serialNumber", filterSerial(robotSerialNumber())));
  rows.push_back(row("s_firmwareVersion", firmVersion()));
  if (auto battery = batterySerialNumber()) rows.push_back(row("s_batterySerialNumber", filterSerial(*battery)));
  rows.push_back(row("s_workMode", NSLocalizedString(robotCurrentWorkMode())));
  rows.push_back(row("s_bodyTemperature", bodyTemp()));
  return rows;
}

nlohmann::json ZVRobotAdaptor::batteryInfor() {
  nlohmann::json rows = nlohmann::json::array();
  // All rows of this group come from ZVBmsCmdMap, so the battery board must have been read, not
  // just the main one.
  rows.push_back(row("s_batteryLevel", batteryLevel()));
  rows.push_back(row("s_batteryTemperature", batteryTemp()));
  rows.push_back(row("s_batteryCapacity", batteryCapacitance()));
  rows.push_back(row("s_batteryCycleCount", batteryCycleCount()));
  rows.push_back(row("s_batteryCycleTime", batteryCycleTime()));
  rows.push_back(row("s_batteryProducer", batteryProducer()));
  rows.push_back(row("s_batteryProduceDate", produceDate()));
  rows.push_back(row("s_batteryVersion", batteryVersion()));
  return rows;
}

nlohmann::json ZVRobotAdaptor::speedDistanceInfor() {
  nlohmann::json rows = nlohmann::json::array();
  rows.push_back(row("s_remainMileage", residualRidMileage()));
  rows.push_back(row("s_leftSpeed", currentLeftSpeed()));
  rows.push_back(row("s_rightSpeed", currentRightSpeed()));
  rows.push_back(row("s_totalMileage", totalDistance()));
  rows.push_back(row("list_single_mileage", singleRidMileage()));
  return rows;
}

nlohmann::json ZVRobotAdaptor::runTimeInfor() {
  nlohmann::json rows = nlohmann::json::array();
  rows.push_back(row("s_totalRunningTime", totalRunningTime()));
  rows.push_back(row("s_totalRidTime", totalRidTime()));
  rows.push_back(row("s_totalAssistanceTime", totalAssistanceTime()));
  rows.push_back(row("s_totalRemoteTime", totalRemoTime()));
  rows.push_back(row("s_singleRunTime", singleRunTime()));
  rows.push_back(row("s_singelTime", singleRidTime()));
  rows.push_back(row("s_singleAssistanceTime", singleAssistanceTime()));
  rows.push_back(row("s_singleRemoteTime", singleRemoteTime()));
  return rows;
}

nlohmann::json ZVRobotAdaptor::BatteryAndVoltageInfor() {
  nlohmann::json rows = nlohmann::json::array();
  rows.push_back(row("s_batteryLevel", batteryElectriVehicle()));
  if (line() == 3) {
    rows.push_back(row("s_battery1Level", batteryElectric1()));
    rows.push_back(row("s_battery2Level", batteryElectric2()));
  }
  rows.push_back(row("s_driveVoltage", driveVoltage()));
  if (line() == 3) {
    rows.push_back(row("s_battery1Voltage", voltageBattery1()));
    rows.push_back(row("s_battery2Voltage", voltageBattery2()));
  }
  rows.push_back(row("s_voltage12", voltage12()));
  rows.push_back(row("s_voltage5", voltage5()));
  rows.push_back(row("s_systemCurrent", systemCurrent()));
  rows.push_back(row("s_motorCurrent1", currentMOT11()));
  rows.push_back(row("s_motorCurrent2", currentMOT12()));
  rows.push_back(row("s_power", power()));
  return rows;
}

nlohmann::json ZVRobotAdaptor::gestureInfor() {
  nlohmann::json rows = nlohmann::json::array();
  rows.push_back(row("s_pitchAngle", pitchAngle()));
  rows.push_back(row("s_rollAngle", rollAngle()));
  rows.push_back(row("s_pitchGyroSpeed", pitchGyroSpeed()));
  rows.push_back(row("s_rollGyroSpeed", rollGyroSpeed()));
  return rows;
}

std::vector<std::string> ZVRobotAdaptor::baseInforDateSourceTitle() {
  std::vector<std::string> titles = {NSLocalizedString("s_baseInfor"), NSLocalizedString("s_speedDistanceInfor"),
                                     NSLocalizedString("s_runTimeInfor"), NSLocalizedString("s_batteryAndVoltageInfor"),
                                     NSLocalizedString("s_gestureInfor")};
  if (line() >= 2) titles.push_back(NSLocalizedString("s_batteryInfor"));
  if (line() == 2) titles.push_back(NSLocalizedString("s_cellVoltage"));
  return titles;
}

nlohmann::json ZVRobotAdaptor::cellandVoltage() {
  // Sixteen cells; each register holds the cell's offset from the base.
  nlohmann::json rows = nlohmann::json::array();
  for (int cell = 1; cell <= 16; ++cell) {
    // Gives the register number and not a reading, so the caller looks up the value: cell 1 is
    // register 65 and cell 16 is register 80.
    rows.push_back({{"title", format("%s %d", NSLocalizedString("s_cell").c_str(), cell)}, {"register", 64 + cell}});
  }
  return rows;
}

// ---- serial numbers --------------------------------------------------------

std::string ZVRobotAdaptor::filterSerial(const std::string& serial) {
  // Only letters and digits reach the screen, upper case, at most 14.
  std::string out;
  for (char c : serial) {
    // Counts characters kept, not characters read, so separators do not use up the limit: "zv-3a"
    // becomes "ZV3A".
    if (out.size() == 14) break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out.push_back(c);
  }
  return out;
}

std::string ZVRobotAdaptor::nameFromSerial(const std::string& serial) {
  const std::string clean = filterSerial(serial);
  if (clean.size() < 3 || clean.compare(0, 2, "ZV") != 0 || clean[2] < '0' ||
      clean[2] >= '0' + zv::vehicle::kLineCount) {
    return "";
  }
  return zv::vehicle::vehicleLine(clean[2] - '0').name;
}

// ---- settings rows ---------------------------------------------------------

namespace {
std::vector<std::string> localised(std::initializer_list<const char*> keys) {
  std::vector<std::string> out;
  for (const char* key : keys) out.push_back(NSLocalizedString(key));
  return out;
}
}  // namespace

std::vector<std::string> ZVRobotAdaptor::speedArray() {
  return localised({"s_normalSpeed", "s_limitSpeed", "s_rideFeel", "s_backFast"});
}

std::vector<std::string> ZVRobotAdaptor::sensorArray() {
  auto rows = localised({"s_balanceCalibration", "s_steeringCalibration"});
  // Added at the end, so the two calibration rows keep their positions on all lines.
  if (line() == 3) rows.push_back(NSLocalizedString("s_footSensor"));
  return rows;
}

std::vector<std::string> ZVRobotAdaptor::otherSetting() {
  std::vector<std::string> rows;
  // Rows by line: 0 has reboot, shut down and background; 1 has background alone; 2 has name,
  // mileage, shut down and background; 3 has name and background; 4 has mileage and background. An
  // index thus means different things on different lines.
  const int l = line();
  if (l == 2 || l == 3) rows.push_back(NSLocalizedString("s_changeBLE_name"));
  if (l == 2 || l == 4) rows.push_back(NSLocalizedString("s_syncMileage"));
  if (l == 0) rows.push_back(NSLocalizedString("s_reboot"));
  if (l == 0 || l == 2) rows.push_back(NSLocalizedString("s_shutDown"));
  rows.push_back(NSLocalizedString("s_backgroundRun"));
  return rows;
}

std::vector<std::string> ZVRobotAdaptor::lightMode() {
  if (line() == 4) return localised({"s_lightAlways", "s_lightFlash"});
  return localised({"s_lightAlways", "s_lightFlash", "s_lightBreath"});
}

std::vector<std::string> ZVRobotAdaptor::instructions(bool chinese) {
  std::vector<std::string> pictures;
  for (int page = 1; page <= 4; ++page) {
    // Picture names are the line name, the page from 1 to 4 and, for Chinese, a suffix, as in
    // _instruction_1_zh after the name. Each line needs pictures under these names.
    pictures.push_back(robotTag() + "_instruction_" + std::to_string(page) + (chinese ? "_zh" : ""));
  }
  return pictures;
}

// ---- prompts ---------------------------------------------------------------

namespace {

// The Bexa alarm alert now on screen: the redraw runs many times a second,
// and one alert is enough.
std::weak_ptr<ZVUIAlertView>& bexaAlarmAlert() {
  // A weak pointer, so remembering the alert does not keep it alive after it closes.
  static std::weak_ptr<ZVUIAlertView> alert;
  static bool hooked = false;
  // The reset hook is added on the first call alone; without the flag, each redraw would add
  // another one.
  if (!hooked) {
    hooked = true;
    zv::ResetHooks::add([] { alert.reset(); });
  }
  return alert;
}

}  // namespace

void ZVRobotAdaptor::bexaAlerm(const std::shared_ptr<UIImageView>& background) {
  if (line() != 2 || !isAlerm()) return;
  // Set on each call, before the check for an open alert, so the background turns to the warning
  // picture even while the alert is up.
  if (background) background->setImage(UIImage::imageNamed("background_warn"));
  auto& open = bexaAlarmAlert();
  // An alert that is gone or no longer visible lets a new one appear if the alarm bit is still
  // set.
  if (auto shown = open.lock(); shown && shown->isVisible()) return;
  open = ZVUIAlertView::initWithTitle("", NSLocalizedString("s_bexaAlarm"), NSLocalizedString("Cancel"),
                                      NSLocalizedString("Sure"), [] { robotSendWriteSingleCmd(190, 0); }, {});
}

// Shows the stored or fallback warning text and vibrates once per call, so the caller decides how
// often it repeats. Code 0 does neither.
void ZVRobotAdaptor::warningAndshake() {
  if (isWarning() == 0) return;
  ZVProgressHUD::showWarningWithStatus(warningStr());
  phoneShake();
}

// Returns the limit as text, such as "6.0 km/h", or an empty string when limit mode is off. As a
// side effect it warns when the vehicle has reached the limit and a screen is showing.
std::string ZVRobotAdaptor::limitSpeedValue(const std::shared_ptr<UINavigationController>& navigationController) {
  if (!isLimitspeed()) return "";
  const double limit = limitSpeedVaue();
  const std::string text = format("%.1f %s", limit, isMile() ? "mph" : "km/h");
  // Both speeds are in the display unit, so they can be compared directly. Requiring a limit above
  // 0 avoids a warning at standstill before register 116 has been read, when 0 >= 0 would hold.
  if (navigationController && navigationController->topViewController() && limit > 0 && speedValue() >= limit) {
    ZVProgressHUD::showWarningWithStatus(NSLocalizedString("s_limte_speed") + " " + text);
  }
  return text;
}

std::shared_ptr<UIColor> ZVRobotAdaptor::batteryValueChangeColor(short level) {
  // Tested from the lowest level up: 20 still gets the first colour, 21 to 50 the second and 51
  // upwards the last. The divisions bring 0 to 255 components into the range 0 to 1.
  if (level <= 20) return UIColor::colorWithRed(250 / 255.0, 80 / 255.0, 0, 1);
  if (level <= 50) return UIColor::colorWithRed(255 / 255.0, 180 / 255.0, 0, 1);
  return UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1);
}
