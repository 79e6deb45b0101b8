#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/NSTimer.h"
#include "sim/vehicle/BlackBoxLog.h"
#include "sim/vehicle/BootLoader.h"
#include "sim/vehicle/RegisterFile.h"
#include "sim/vehicle/RemoteControl.h"
#include "sim/vehicle/SettingsRegisters.h"
#include "sim/vehicle/VehicleSettings.h"
#include "vehicle/link/VehicleFrames.h"
#include "vehicle/link/VehicleLines.h"

namespace zv::sim {

class SimulatedRider;

using vehicle::kLineCount;
using vehicle::VehicleLine;
using vehicle::vehicleLine;

// Which serial service the vehicle's Bluetooth module offers.
enum class SerialModule {
  ffe0,        // 16-bit service "ffe0", one characteristic "ffe1" for writes and notifications
  nordicUart,  // 6e400001, writes to 6e400002, notifications from 6e400003
};

struct VehicleConfig {
  int line = 0;  // 0 Keld, 1 Uvar, 2 Bexa, 3 Tessar, 4 Pivlo
  int number = 1;  // tells vehicles of one line apart in the defaults below
  int rssi = -60;
  SerialModule module = SerialModule::ffe0;
  // Empty: made from the line and number ("ZV2A0000000001").
  std::string serial;
  std::string pairingCode = "123456";
  // Empty: "<Line>-<4 hex digits>" ("Bexa-3F2A").
  std::string name;
  // Empty: a UUID text made from the serial.
  std::string identifier;
  // Absent: "ZV" and the line number (0x5A 0x56 line).
  std::optional<std::vector<uint8_t>> manufacturerData;
  bool advertisesLocalName = true;
};

// A vehicle of one line in range of the simulated radio: a Bluetooth serial
// module in front of boards with register files. It answers the app's frames
// (read 1, write 3, black box 5, firmware 7 to 10, mileage 92), rides a little
// while connected or drives by remote control, and takes test controls.
// Everything runs on the main queue.
class SimulatedVehicle : public SimulatedPeripheral, public std::enable_shared_from_this<SimulatedVehicle> {
 public:
  static std::shared_ptr<SimulatedVehicle> make(VehicleConfig config);
  explicit SimulatedVehicle(VehicleConfig config);
  ~SimulatedVehicle() override;

  // Adds the vehicle to the shared radio's registry / takes it out of range.
  void install();
  void uninstall();

  const VehicleConfig& config() const { return config_; }
  const VehicleLine& line() const { return vehicleLine(config_.line); }
  const std::string& serial() const { return config_.serial; }
  const std::string& pairingCode() const { return config_.pairingCode; }
  bool isConnected() const { return link_ && link_->isConnected(); }

  // Register files by board id; null for a board the vehicle does not have.
  RegisterFile* board(uint8_t id);
  RegisterFile& mainBoard() { return *board(line().mainBoard); }
  // The guard word command 92 must carry for the identity words now held.
  uint32_t mileageGuardWord();

  // The black box of a board that keeps one on this line (null for
  // others): a few records to start with.
  BlackBoxLog* blackBox(uint8_t board);

  // Writes of the pairing code (registers 23 to 25) are heard and ignored:
  // the vehicle keeps its code.
  void setRefusesPairingCode(bool refuses) { refusesPairingCode_ = refuses; }

  // Firmware: the boot loaders of the boards that take images (by board id,
  // null for others), the image bytes a board received since its last open,
  // and a result byte other than 0 that every board answers to command 7, 8
  // (once per block), 9 or 10 instead of doing it (0 clears it).
  BootLoader* bootLoader(uint8_t board);
  const std::vector<uint8_t>& firmwareImage(uint8_t board);
  void setFirmwareResult(uint8_t command, uint8_t result) { firmwareResults_[command] = result; }
  // Programming frames are heard but neither done nor answered (a board that hangs).
  void setFirmwareSilent(bool silent) { firmwareSilent_ = silent; }
  // How long a board restarted by command 10 leaves frames unanswered.
  static constexpr NSTimeInterval kRestartTime = 0.3;

  // Ride model: while connected and riding, speed, distance, times and
  // battery move once a second on the clock.
  void setRiding(bool riding) { riding_ = riding; }
  void setCruiseSpeed(int metresPerHour) { cruise_ = metresPerHour; }
  // The rider on the vehicle (SimulatedRider::attach), kept by the vehicle.
  const std::shared_ptr<SimulatedRider>& rider() const { return rider_; }
  void setRider(std::shared_ptr<SimulatedRider> rider) { rider_ = std::move(rider); }

  // Power: register 120 reboots the vehicle (the link ends, it is silent for
  // VehicleSettings::kRebootTime and then advertises again), register 121
  // switches it off (the link ends; it stays off until powerOn). Both are
  // refused while someone stands on it (register 179 reads 2).
  bool isPoweredOn() const { return poweredOn_; }
  void powerOn();
  int rebootCount() const { return reboots_; }
  int shutdownCount() const { return shutdowns_; }

  // Remote mode (registers 122, 123, 125; see RemoteControl): whether it is
  // on, where the movement commands took the vehicle, and its test controls.
  bool isInRemoteMode() { return remote_.isOn(mainBoard()); }
  RemoteControl::Pose remotePose() { return remote_.pose(mainBoard(), Clock::now()); }
  RemoteControl& remoteControl() { return remote_; }

  // Test controls.
  void setRSSI(int rssi) { config_.rssi = rssi; }
  void setAdvertising(bool on) { advertising_ = on; }
  void setAcceptsConnections(bool on) { accepting_ = on; }
  void dropLink();                                // the vehicle ends the link
  void setSilent(bool silent) { silent_ = silent; }  // frames are received but never answered
  void setReplyDelay(NSTimeInterval seconds) { replyDelay_ = seconds; }  // answers come this much later
  void setCorruptReplies(bool on) { corrupt_ = on; }  // every answer arrives with a damaged checksum
  void sendGarbage(const std::vector<uint8_t>& bytes);  // raw bytes into the notification stream, now

  // Every well-formed frame received, oldest first, whatever its target.
  const std::vector<frames::Frame>& receivedFrames() const { return received_; }
  void clearReceivedFrames() { received_.clear(); }
  // Written bytes, frames or not.
  size_t receivedByteCount() const { return receivedBytes_; }
  // Command-92 frames refused for a wrong guard word.
  int refusedMileageWrites() const { return refusedMileage_; }

  // SimulatedPeripheral
  std::string identifier() const override { return config_.identifier; }
  std::string name() const override { return config_.name; }
  CBAdvertisementData advertisementData() const override;
  int rssi() const override { return config_.rssi; }
  bool isAdvertising() const override { return advertising_; }
  bool acceptsConnections() const override { return accepting_; }
  std::vector<GattServiceInfo> gattServices() const override;
  void peripheralDidConnect(const std::shared_ptr<SimulatedLink>& link) override;
  void peripheralDidDisconnect() override;
  void peripheralDidReceiveWrite(const CBUUID& service, const CBUUID& characteristic,
                                 const std::vector<uint8_t>& value) override;

  // The serial service and characteristics of a module kind.
  static CBUUID serviceUUID(SerialModule module);
  static CBUUID writeUUID(SerialModule module);
  static CBUUID notifyUUID(SerialModule module);

 private:
  void fillRegisters();
  void handle(const frames::Frame& frame);
  void handleFirmware(const frames::Frame& frame);
  void handleBlackBox(const frames::Frame& frame);
  void reply(uint8_t source, uint8_t target, uint8_t command, uint8_t index, std::vector<uint8_t> data);
  void send(std::vector<uint8_t> bytes);
  void rideTick();
  void settingsWritten(VehicleSettings::Action action);

  void travel(double metres);
  void stopRide();

  VehicleConfig config_;
  std::map<uint8_t, RegisterFile> boards_;
  std::map<uint8_t, BlackBoxLog> blackBoxes_;
  std::map<uint8_t, uint8_t> firmwareResults_;
  std::map<uint8_t, BootLoader> bootLoaders_;
  std::map<uint8_t, NSTimeInterval> restartingUntil_;
  SettingsRegisters settings_;
  RemoteControl remote_;

  std::shared_ptr<SimulatedLink> link_;
  frames::FrameAssembler assembler_;
  std::vector<frames::Frame> received_;
  size_t receivedBytes_ = 0;
  int refusedMileage_ = 0;

  bool advertising_ = true;
  bool poweredOn_ = true;
  bool goingDown_ = false;
  int reboots_ = 0;
  int shutdowns_ = 0;
  bool accepting_ = true;
  bool silent_ = false;
  bool firmwareSilent_ = false;
  bool refusesPairingCode_ = false;
  bool corrupt_ = false;
  NSTimeInterval replyDelay_ = 0;

  bool riding_ = true;
  int cruise_ = 15000;
  std::shared_ptr<SimulatedRider> rider_;
  std::shared_ptr<NSTimer> rideTimer_;
  double metresCarry_ = 0;
  double metresSinceBatteryStep_ = 0;
  uint32_t rideMetres_ = 0;
  int rideSeconds_ = 0;
};

}  // namespace zv::sim
