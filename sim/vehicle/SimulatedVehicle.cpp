/*
 * Simulates a vehicle at the far end of a Bluetooth serial link. Bytes written by the client are
 * assembled into frames, and handle() passes each to the boot loaders, the black boxes or the
 * register files; answers leave through reply() and send(), cut to the notification size. While a
 * link is up, a one-second timer moves the speed, distance and battery registers. The main
 * controller's status word is shared state: its lock bit, bit 0, decides whether the vehicle rides
 * and is handed to the black box logs. The constructor settles the configuration before it fills
 * the registers, since their contents derive from the serial number and the line.
 */
#include "sim/vehicle/SimulatedVehicle.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/Dispatch.h"
#include "sim/vehicle/VehicleSettings.h"
#include "vehicle/link/BlackBoxBoards.h"

namespace zv::sim {

namespace {

// The product wraps modulo 2^64, which is defined for unsigned integers. The same text gives the
// same hash in every run, so names, identifiers and identity words built from it are repeatable.
uint64_t fnv1a(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Least significant byte first: 10 27 00 00 in hex gives 0x2710, or 10000. The caller must make
// sure that four bytes exist from `at` on. The top byte is cast before its shift so that it cannot
// run into the sign bit of an int.
uint32_t readU32(const std::vector<uint8_t>& data, size_t at) {
  return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (static_cast<uint32_t>(data[at + 3]) << 24);
}

// The format pads short values with zeros but does not shorten long ones, so the final substr
// keeps just the last digits: 0x12345 with four digits becomes 2345, and 0x5 becomes 0005.
std::string hex(uint64_t value, int digits) {
  char buffer[20];
  std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
  std::string text(buffer);
  return text.substr(text.size() - digits);
}

// Register numbers of the main controller.
enum : int {
  kSerial = 16,
  kPairingCode = 23,
  kControllerVersion = 26,
  kWorkMode = 31,
  kBattery = 34,
  kBattery1 = 35,
  kBattery2 = 36,
  kRange = 37,
  kLeftSpeed = 39,
  kRightSpeed = 40,
  kTotalDistance = 41,
  kRideMileage = 47,
  kTotalRideTime = 52,
  kTotalAssistTime = 54,
  kTotalRemoteTime = 56,
  kRunTime = 58,
  kRideTime = 59,
  kBodyTemp = 62,
  kDriveVoltage = 71,
  kBattery1Voltage = 72,
  kBattery2Voltage = 73,
  kVoltage12 = 74,
  kVoltage5 = 75,
  kSystemCurrent = 80,
  kPitch = 97,  // 97 pitch, 98 roll, 99 and 100 their rates
  kBoardVersions = 102,  // 102, 103, 104
  kLock = 112,
  kLimitMode = vehicle::kLimitModeRegister,
  kStatus = 178,
  kTotalMileage = 183,
  kTemperature = 187,
  kIdentity = vehicle::kIdentityRegister,  // 218 to 223
  kCellBase = 64,   // battery boards
};

}  // namespace

// The vehicle has to be owned by a shared_ptr: install() calls shared_from_this(), and the timer
// and the delayed blocks reach the vehicle through weak_from_this().
std::shared_ptr<SimulatedVehicle> SimulatedVehicle::make(VehicleConfig config) {
  return std::make_shared<SimulatedVehicle>(std::move(config));
}

SimulatedVehicle::SimulatedVehicle(VehicleConfig config) : config_(std::move(config)) {
  if (config_.line < 0 || config_.line >= kLineCount) config_.line = 0;
  if (config_.serial.empty()) {
    char serial[32];
    std::snprintf(serial, sizeof serial, "ZV%dA%010d", config_.line, std::clamp(config_.number, 0, 999999999));
    config_.serial = serial;
  }
  const uint64_t hash = fnv1a(config_.serial);
  if (config_.name.empty()) config_.name = std::string(line().name) + "-" + hex(hash & 0xFFFF, 4);
  // The pieces are sized to form a UUID in the 8-4-4-4-12 layout. Shifting the 64-bit hash by 16
  // leaves 48 bits, exactly the 12 hex digits of the last group.
  if (config_.identifier.empty()) {
    config_.identifier = "5A56000" + std::to_string(config_.line) + "-" + hex(config_.number & 0xFFFF, 4) +
                         "-4000-8000-" + hex(hash >> 16, 12);
  }
  if (!config_.manufacturerData) {
    config_.manufacturerData = std::vector<uint8_t>{0x5A, 0x56, static_cast<uint8_t>(config_.line)};
  }
  fillRegisters();
  for (const auto& b : firmware::boardsOfLine(config_.line)) bootLoaders_.emplace(b.boardId, BootLoader(config_.line, b));
}

SimulatedVehicle::~SimulatedVehicle() {
  if (rideTimer_) rideTimer_->invalidate();
}

void SimulatedVehicle::install() { SimulatedRadio::shared().addPeripheral(shared_from_this()); }

void SimulatedVehicle::uninstall() { SimulatedRadio::shared().removePeripheral(config_.identifier); }

BootLoader* SimulatedVehicle::bootLoader(uint8_t board) {
  auto it = bootLoaders_.find(board);
  return it == bootLoaders_.end() ? nullptr : &it->second;
}

// The function returns a reference, so a board without a boot loader gets a static empty vector
// that outlives the call.
const std::vector<uint8_t>& SimulatedVehicle::firmwareImage(uint8_t board) {
  static const std::vector<uint8_t> none;
  auto* loader = bootLoader(board);
  return loader ? loader->received() : none;
}

RegisterFile* SimulatedVehicle::board(uint8_t id) {
  auto it = boards_.find(id);
  return it == boards_.end() ? nullptr : &it->second;
}

// Creates the register files of the main, battery and third boards; a board id not entered here
// gets no answer to register commands. Apart from the serial and pairing code, most values are
// fixed starting figures, with differences by line, type and number.
void SimulatedVehicle::fillRegisters() {
  const auto& info = line();
  const uint64_t hash = fnv1a(config_.serial);
  auto& main = boards_[info.mainBoard];
  main.setText(kSerial, config_.serial, 14);
  main.setText(kPairingCode, config_.pairingCode, 6);
  main.setWord(kControllerVersion, static_cast<int16_t>(0x0113 + 0x10 * config_.line));
  main.setWord(kWorkMode, 0);
  main.setWord(kBattery, 86);
  main.setWord(kBattery1, 86);
  main.setWord(kBattery2, info.batteryBoards.size() > 1 ? 84 : 0);
  // The same 30 per percent as in travel(): 86 percent gives 2580. Both places have to agree, or
  // the range would jump at the first battery step.
  main.setWord(kRange, 86 * 30);
  main.setU32(kTotalDistance, 123456 + 1000 * config_.number);
  main.setU32(kTotalMileage, main.u32(kTotalDistance));
  main.setU32(kTotalRideTime, 360000);
  main.setU32(kTotalAssistTime, 3600);
  main.setU32(kTotalRemoteTime, 600);
  main.setWord(kBodyTemp, 285);
  main.setWord(kDriveVoltage, 5830);
  main.setWord(kBattery1Voltage, 5830);
  main.setWord(kBattery2Voltage, info.batteryBoards.size() > 1 ? 5790 : 0);
  main.setWord(kVoltage12, 1210);
  main.setWord(kVoltage5, 502);
  main.setWord(kSystemCurrent, 120);
  for (int i = 0; i < 4; ++i) main.setWord(kSystemCurrent + 1 + i, static_cast<int16_t>(55 + 5 * i));
  main.setWord(kPitch, 120);   // 1.20 degrees
  main.setWord(kPitch + 1, -35);
  // Driver / attitude / dashboard boards, or the battery and Bluetooth boards, by line.
  main.setWord(kBoardVersions, 0x0112);
  main.setWord(kBoardVersions + 1, 0x0105);
  main.setWord(kBoardVersions + 2, 0x0101);
  remote_.fill(main);
  settings_.fill(main, config_.line);
  main.setWord(kStatus, info.type == 3 ? static_cast<int16_t>(1 << 9) : 0);
  main.setWord(kTemperature, 28);
  VehicleSettings::fillMain(main, info.type);
  // Identity words; the low word of 218 is never 0, as the app waits for it.
  main.setU32(kIdentity, static_cast<uint32_t>(hash) | 1);
  main.setU32(kIdentity + 2, static_cast<uint32_t>(hash >> 32) ^ 0x5A56A5A5u);
  main.setU32(kIdentity + 4, static_cast<uint32_t>(fnv1a(config_.serial + config_.pairingCode)));

  int n = 0;
  for (uint8_t id : info.batteryBoards) {
    auto& battery = boards_[id];
    // The pack serial swaps the first two characters for BT and overwrites the fourteenth with the
    // pack's position. ZV1A0000000007 gives BT1A0000000000 for the first pack and BT1A0000000001
    // for the second.
    std::string packSerial = "BT" + config_.serial.substr(2);
    packSerial[13] = static_cast<char>('0' + n++);
    battery.setText(kSerial, packSerial, 14);
    battery.setWord(kControllerVersion, 0x0102);
    battery.setWord(kBattery, 86);
    battery.setWord(kCellBase, 3000);
    for (int cell = 0; cell < 16; ++cell) battery.setWord(kCellBase + 1 + cell, static_cast<int16_t>(600 + cell % 3));
    // n has already moved on to the next pack, so n - 1 is the zero-based position of this one.
    VehicleSettings::fillBattery(battery, n - 1);
  }
  boards_[info.thirdBoard].setWord(kControllerVersion, 0x0101);

  // A few errors in each log, more on the main controller (listed first).
  const auto& logs = vehicle::blackBoxBoards(config_.line);
  for (size_t i = 0; i < logs.size(); ++i) {
    std::vector<BlackBoxLog::Record> records = {BlackBoxLog::record(3725, 12, 3),
                                                BlackBoxLog::record(86461, 31, 0),
                                                BlackBoxLog::record(200000 + 7 * static_cast<uint32_t>(i), 7, 512)};
    // The board at position i keeps the first 3 - i records: three for the first board, two for
    // the second, one for the third.
    records.resize(records.size() - i);
    blackBoxes_[logs[i]].setRecords(std::move(records));
  }
}

// Computed from the identity words as they stand in the registers now, so the expected guard word
// follows any change to them.
uint32_t SimulatedVehicle::mileageGuardWord() {
  auto& main = mainBoard();
  return vehicle::mileageGuardWord(main.u32(kIdentity), main.u32(kIdentity + 2), main.u32(kIdentity + 4));
}

BlackBoxLog* SimulatedVehicle::blackBox(uint8_t board) {
  auto it = blackBoxes_.find(board);
  return it == blackBoxes_.end() ? nullptr : &it->second;
}

CBUUID SimulatedVehicle::serviceUUID(SerialModule module) {
  return CBUUID::UUIDWithString(module == SerialModule::ffe0 ? "ffe0" : "6e400001-b5a3-f393-e0a9-e50e24dcca9e");
}
// With the ffe0 module one characteristic carries both directions, so this and notifyUUID() give
// the same ffe1; the other module has a separate characteristic for each. gattServices() has to
// match, as incoming writes are accepted on this UUID and answers go out on the other.
CBUUID SimulatedVehicle::writeUUID(SerialModule module) {
  return CBUUID::UUIDWithString(module == SerialModule::ffe0 ? "ffe1" : "6e400002-b5a3-f393-e0a9-e50e24dcca9e");
}
CBUUID SimulatedVehicle::notifyUUID(SerialModule module) {
  return CBUUID::UUIDWithString(module == SerialModule::ffe0 ? "ffe1" : "6e400003-b5a3-f393-e0a9-e50e24dcca9e");
}

CBAdvertisementData SimulatedVehicle::advertisementData() const {
  CBAdvertisementData ad;
  if (config_.advertisesLocalName) ad.localName = config_.name;
  ad.manufacturerData = config_.manufacturerData;
  ad.serviceUUIDs = {serviceUUID(config_.module)};
  ad.isConnectable = true;
  return ad;
}

std::vector<GattServiceInfo> SimulatedVehicle::gattServices() const {
  const auto module = config_.module;
  if (module == SerialModule::ffe0) {
    return {{serviceUUID(module),
             {{writeUUID(module), CBCharacteristicPropertyRead | CBCharacteristicPropertyWriteWithoutResponse |
                                      CBCharacteristicPropertyWrite | CBCharacteristicPropertyNotify}}}};
  }
  return {{serviceUUID(module),
           {{writeUUID(module), CBCharacteristicPropertyWrite | CBCharacteristicPropertyWriteWithoutResponse},
            {notifyUUID(module), CBCharacteristicPropertyNotify}}}};
}

// Resetting the assembler keeps half a frame from an earlier link from being joined to the first
// bytes of this one. stopRide() ends any older timer before a new one starts, so ticks cannot
// double. The timer holds the vehicle weakly, since the vehicle itself owns the timer.
void SimulatedVehicle::peripheralDidConnect(const std::shared_ptr<SimulatedLink>& link) {
  link_ = link;
  assembler_.reset();
  stopRide();
  std::weak_ptr<SimulatedVehicle> weak = weak_from_this();
  rideTimer_ = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [weak](NSTimer*) {
    if (auto vehicle = weak.lock()) vehicle->rideTick();
  });
}

// Everything that depends on the link ends with it: calibration, remote control, the ride timer
// and firmware transfers under way. The registers stay, so a new link finds the counters where
// they were.
void SimulatedVehicle::peripheralDidDisconnect() {
  link_.reset();
  settings_.linkLost(mainBoard());
  remote_.linkLost(mainBoard(), Clock::now());
  stopRide();
  for (auto& [id, loader] : bootLoaders_) loader.abandon();
}

// A rename takes effect at once in the advertised name, and an empty name is ignored. Reboot and
// shutdown run on the main queue after a delay, and goingDown_ makes sure that only the first such
// request is counted and scheduled.
void SimulatedVehicle::settingsWritten(VehicleSettings::Action action) {
  using Action = VehicleSettings::Action;
  if (action == Action::renamed) {
    const std::string name = mainBoard().text(VehicleSettings::kBleName, VehicleSettings::kBleNameBytes);
    if (!name.empty()) config_.name = name;
    return;
  }
  if (action != Action::reboot && action != Action::shutdown) return;
  if (goingDown_) return;  // the second write of a shutdown, or one during a reboot
  goingDown_ = true;
  const bool reboot = action == Action::reboot;
  reboot ? ++reboots_ : ++shutdowns_;
  // The controller goes down a moment later: the link ends and the vehicle
  // is silent, then (a reboot) it advertises again.
  std::weak_ptr<SimulatedVehicle> weak = weak_from_this();
  const NSTimeInterval down = reboot ? 0.1 : VehicleSettings::kShutdownDelay;
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(down)), dispatch_get_main_queue(), [weak, reboot] {
    auto vehicle = weak.lock();
    if (!vehicle || !vehicle->poweredOn_) return;
    vehicle->poweredOn_ = false;
    vehicle->goingDown_ = false;
    // Both flags are cleared before the link is dropped, so code that reacts to the disconnect
    // already finds the vehicle neither advertising nor accepting.
    vehicle->advertising_ = false;
    vehicle->accepting_ = false;
    vehicle->dropLink();
    // After a shutdown no return is scheduled; the vehicle stays down until powerOn() is called.
    if (!reboot) return;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(VehicleSettings::kRebootTime)), dispatch_get_main_queue(),
                   [weak] {
                     if (auto again = weak.lock()) again->powerOn();
                   });
  });
}

void SimulatedVehicle::powerOn() {
  poweredOn_ = true;
  goingDown_ = false;
  advertising_ = true;
  accepting_ = true;
}

void SimulatedVehicle::dropLink() {
  if (link_) link_->disconnect();
}

// A write may hold part of a frame or several frames, so the assembler keeps its state between
// calls. Complete frames are collected first and handled once feed() has returned, so nothing that
// handle() sets off can disturb the assembler halfway.
void SimulatedVehicle::peripheralDidReceiveWrite(const CBUUID& service, const CBUUID& characteristic,
                                                 const std::vector<uint8_t>& value) {
  if (!(service == serviceUUID(config_.module)) || !(characteristic == writeUUID(config_.module))) return;
  receivedBytes_ += value.size();
  std::vector<frames::Frame> complete;
  assembler_.feed(value.data(), value.size(),
                  [&](const frames::FrameView& view) { complete.emplace_back(view); });
  for (const auto& frame : complete) handle(frame);
}

// Every frame is recorded, even one that then goes unanswered. The restart check comes before the
// choice by command, so a restarting board ignores reads, writes and programming alike. Its entry
// is removed by the first frame that arrives after the time is up.
void SimulatedVehicle::handle(const frames::Frame& frame) {
  received_.push_back(frame);
  if (silent_) return;
  if (auto restarting = restartingUntil_.find(frame.target); restarting != restartingUntil_.end()) {
    if (Clock::now() < restarting->second) return;  // still starting up
    restartingUntil_.erase(restarting);
  }
  if (frame.command >= firmware::kOpen && frame.command <= firmware::kRestart) {
    handleFirmware(frame);
    return;
  }
  if (frame.command == 5) {
    handleBlackBox(frame);
    return;
  }
  RegisterFile* regs = board(frame.target);
  if (!regs) return;  // no such board on this vehicle
  const uint8_t me = frame.target;
  const auto& data = frame.data;
  switch (frame.command) {
    case 1:  // read: one byte, the number of bytes wanted
      if (data.empty()) return;
      // Time-dependent registers are brought up to date just before the read, so the answer shows
      // the state at this moment and not at the last tick.
      if (me == line().mainBoard) VehicleSettings::updateRunState(*regs);
      if (me == line().mainBoard) remote_.update(*regs, Clock::now());
      reply(me, frame.source, 1, frame.index, regs->readBytes(frame.index, data[0]));
      return;
    // `end` is one past the last word: four bytes at index 112 cover words 112 and 113 and give
    // 114. An odd last byte is dropped, both here and in the store below.
    case 3: {  // write words from the index on; no answer
      const int end = frame.index + static_cast<int>(data.size() / 2);
      // Tests whether the write overlaps the three words 23 to 25 of the code. Three words from
      // index 20 end at 23 and pass; four words end at 24 and are refused as a whole, including
      // the words outside the code.
      if (me == line().mainBoard && refusesPairingCode_ && frame.index <= kPairingCode + 2 && end > kPairingCode) {
        return;  // the code stays as it was
      }
      // A full copy is taken before the store, because settings_.written() needs the old values to
      // put back what the vehicle would not take.
      const RegisterFile before = *regs;
      regs->writeBytes(frame.index, data.data(), data.size() & ~size_t{1});
      if (me != line().mainBoard) return;
      // The status word follows the lock and the speed limit.
      auto follow = [&](int reg, int bit) {
        // Acts only when the register lies within the words just written, so unrelated writes
        // leave the status bit alone.
        if (frame.index > reg || end <= reg) return;
        const auto status = static_cast<uint16_t>(regs->word(kStatus));
        regs->setWord(kStatus, static_cast<int16_t>(regs->word(reg) ? status | (1 << bit) : status & ~(1 << bit)));
      };
      // Any nonzero lock word sets status bit 0, and zero clears it. This runs before the handlers
      // below, so they see the new lock state.
      follow(kLock, 0);
      follow(kLimitMode, 3);
      settings_.written(*regs, before, frame.index, end);
      settingsWritten(VehicleSettings::written(*regs, config_.line, frame.index, end));
      remote_.written(*regs, frame.index, end, Clock::now());
      return;
    }
    case 92: {  // mileage: guard word, then metres; a wrong guard word changes nothing
      // A frame for another board, for a line without this command or with fewer than eight bytes
      // is dropped without being counted. refusedMileage_ counts only complete requests with a
      // wrong guard word.
      if (me != line().mainBoard || !line().takesMileageWrite || data.size() < 8) return;
      if (readU32(data, 0) != mileageGuardWord()) {
        ++refusedMileage_;
        return;
      }
      // Both counters take the new value, so they are equal after the write and travel() then
      // moves them on together.
      const uint32_t metres = readU32(data, 4);
      regs->setU32(kTotalMileage, metres);
      regs->setU32(kTotalDistance, metres);
      return;
    }
    default:
      return;
  }
}

// Command 5 goes to the board's black box: index = address low byte, data =
// [address high byte, 8]. The log is read only while the vehicle is locked.
void SimulatedVehicle::handleBlackBox(const frames::Frame& frame) {
  const BlackBoxLog* log = blackBox(frame.target);
  if (!log) return;  // the board keeps none, or the vehicle lacks it
  // The lock bit is read from the main controller, whichever board's log is asked for. One request
  // can bring several answers, each with its own index.
  const bool locked = mainBoard().unsignedWord(kStatus) & 1;
  for (auto& answer : log->answer(frame.index, frame.data, locked)) {
    reply(frame.target, frame.source, 5, answer.index, std::move(answer.data));
  }
}

// Programming frames go to the board's boot loader; each answer carries the
// result byte in the index position and no data.
void SimulatedVehicle::handleFirmware(const frames::Frame& frame) {
  BootLoader* loader = bootLoader(frame.target);
  if (!loader || firmwareSilent_) return;  // a board that takes no images, or hangs
  const uint8_t me = frame.target;
  // A nonzero forced result replaces the boot loader's work: the loader does not see the frame, so
  // no image builds up. For block frames only the one with index 0 is answered, while the rest
  // pass in silence.
  if (auto forced = firmwareResults_.find(frame.command); forced != firmwareResults_.end() && forced->second != 0) {
    if (frame.command != firmware::kBlock || frame.index == 0) reply(me, frame.source, frame.command, forced->second, {});
    return;
  }
  auto result = loader->handle(frame.command, frame.index, frame.data);
  if (!result) return;
  // The answer goes out before the restart time is set. An empty result means the loader has
  // nothing to say yet, and then no frame is sent.
  reply(me, frame.source, frame.command, *result, {});
  if (frame.command != firmware::kRestart) return;
  // The board starts again, with the new image when one was checked.
  if (auto version = loader->takeNewVersion()) {
    // The new version shows in two places: the register the main controller keeps for this board,
    // and the board's own version register if it has a register file.
    const auto& b = loader->board();
    mainBoard().setWord(b.versionRegister, static_cast<int16_t>(*version));
    if (RegisterFile* own = board(b.boardId)) own->setWord(kControllerVersion, static_cast<int16_t>(*version));
  }
  // Set after every answered restart command, with or without a new image. Until then handle()
  // drops frames for this board, while the other boards keep answering.
  restartingUntil_[me] = Clock::now() + kRestartTime;
}

void SimulatedVehicle::reply(uint8_t source, uint8_t target, uint8_t command, uint8_t index,
                             std::vector<uint8_t> data) {
  auto bytes = frames::encode(source, target, command, index, data.data(), data.size());
  if (bytes.empty()) return;
  // Flipping all bits of the last byte always changes it, so the client receives a frame of the
  // right length with a wrong ending.
  if (corrupt_) bytes.back() ^= 0xFF;
  if (replyDelay_ <= 0) {
    send(std::move(bytes));
    return;
  }
  std::weak_ptr<SimulatedVehicle> weak = weak_from_this();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(replyDelay_)), dispatch_get_main_queue(),
                 [weak, bytes = std::move(bytes)]() mutable {
                   if (auto vehicle = weak.lock()) vehicle->send(std::move(bytes));
                 });
}

void SimulatedVehicle::sendGarbage(const std::vector<uint8_t>& bytes) { send(bytes); }

// The link is checked at the moment of sending, so a delayed answer whose link has gone is
// dropped. The bytes leave in order in pieces of at most the notification size: 45 bytes at 20 go
// out as 20, 20 and 5.
void SimulatedVehicle::send(std::vector<uint8_t> bytes) {
  if (!link_) return;
  // The lower limit of 1 keeps the loop below moving if the radio reports 0.
  const size_t mtu = std::max<size_t>(1, SimulatedRadio::shared().notificationMTU());
  const auto service = serviceUUID(config_.module);
  const auto characteristic = notifyUUID(config_.module);
  for (size_t at = 0; at < bytes.size(); at += mtu) {
    const size_t end = std::min(bytes.size(), at + mtu);
    link_->notify(service, characteristic, std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + end));
  }
}

// Ends the ticks and shows the vehicle as standing. riding_ and the cruise speed stay as they are,
// so a vehicle set to ride starts climbing from 0 again with the next link.
void SimulatedVehicle::stopRide() {
  if (rideTimer_) rideTimer_->invalidate();
  rideTimer_.reset();
  auto& main = mainBoard();
  main.setWord(kLeftSpeed, 0);
  main.setWord(kRightSpeed, 0);
}

// Runs once a second while linked. The run time counts even when the vehicle stands; the ride time
// counts only on the path at the end. Remote control is looked at first and replaces the ride
// model for that tick.
void SimulatedVehicle::rideTick() {
  auto& main = mainBoard();
  main.setWord(kRunTime, static_cast<int16_t>(main.word(kRunTime) + 1));
  if (remote_.isOn(main)) {  // the remote commands drive it, nobody rides
    travel(remote_.tick(main, Clock::now()));
    return;
  }
  if (!riding_ || (main.word(kStatus) & 1)) {  // a locked vehicle stands
    main.setWord(kLeftSpeed, 0);
    main.setWord(kRightSpeed, 0);
    return;
  }
  ++rideSeconds_;
  // Speed climbs to the cruise speed and wobbles a little around it.
  int speed = std::min(cruise_, main.word(kLeftSpeed) + 2500);
  // The remainder gives steps of -1, 0, 1 and 2, so a cruise speed of 12000 varies between 11850
  // and 12300. From a stand it climbs through 2500, 5000, 7500 and 10000 before the wobble begins.
  if (speed >= cruise_) speed = cruise_ + (rideSeconds_ % 4 - 1) * 150;
  // The upper limit keeps the speed within the signed 16-bit register.
  speed = std::clamp(speed, 0, 32000);
  main.setWord(kLeftSpeed, static_cast<int16_t>(speed));
  main.setWord(kRightSpeed, static_cast<int16_t>(speed));
  main.setWord(kRideTime, static_cast<int16_t>(main.word(kRideTime) + 1));
  main.setU32(kTotalRideTime, main.u32(kTotalRideTime) + 1);
  // Speed is in metres an hour and a tick lasts one second, so 12000 adds about 3.33 m.
  travel(speed / 3600.0);
}

void SimulatedVehicle::travel(double metres) {
  auto& main = mainBoard();
  // Registers count whole metres, so the fraction is carried over: 3.33 m adds 3 and keeps 0.33
  // for the next call. Without the carry, a vehicle slower than one metre a second would never get
  // anywhere. The distance passed in must not be negative, as the whole part is converted to an
  // unsigned number.
  metresCarry_ += metres;
  const auto whole = static_cast<uint32_t>(metresCarry_);
  metresCarry_ -= whole;
  main.setU32(kTotalDistance, main.u32(kTotalDistance) + whole);
  main.setU32(kTotalMileage, main.u32(kTotalMileage) + whole);
  rideMetres_ += whole;
  // This register counts in tens of metres, so 1234 m reads 123. It stops at 32767 rather than
  // turning negative.
  main.setWord(kRideMileage, static_cast<int16_t>(std::min<uint32_t>(rideMetres_ / 10, 32767)));

  // One percent of battery every 300 m, never below 5.
  metresSinceBatteryStep_ += whole;
  // A loop, since one call can cover more than one step; the remainder counts towards the next.
  // After the first 300 m the level goes from 86 to 85 and the range from 2580 to 2550. A second
  // battery shows two percent less, with the same floor of 5.
  while (metresSinceBatteryStep_ >= 300) {
    metresSinceBatteryStep_ -= 300;
    const int16_t level = static_cast<int16_t>(std::max(5, main.word(kBattery) - 1));
    main.setWord(kBattery, level);
    main.setWord(kBattery1, level);
    if (line().batteryBoards.size() > 1) main.setWord(kBattery2, static_cast<int16_t>(std::max(5, level - 2)));
    main.setWord(kRange, static_cast<int16_t>(level * 30));
    for (uint8_t id : line().batteryBoards) boards_[id].setWord(kBattery, level);
  }
}

}  // namespace zv::sim
