/*
 * Carries a test's frames to a simulated vehicle and gathers what comes back. Connecting is a
 * chain of delegate callbacks: a discovered peripheral is stored by its identifier, a connection
 * asks for services, those ask for characteristics, and the notifying one is subscribed to.
 * Sending relies on the peripheral and characteristic found that way, so connect has to come
 * first. Notifications pass through one assembler, which joins them into the frames kept as
 * replies.
 */
#pragma once

// The app's side of a simulated vehicle's link for the simulation's tests.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/CoreBluetooth.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/Clock.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "vehicle/link/VehicleFrames.h"

namespace zv::test {

using Bytes = std::vector<uint8_t>;
using zv::frames::Frame;
using zv::sim::SerialModule;
using zv::sim::SimulatedVehicle;
using zv::sim::VehicleConfig;

// The app's side of the link, reduced to what the tests need: scan, connect,
// find the serial service of either kind, subscribe, send frames and collect
// the frames the vehicle answers.
class App : public CBCentralManagerDelegate, public CBPeripheralDelegate, public std::enable_shared_from_this<App> {
 public:
  void start() {
    // weak_from_this works only on an object already held by a shared_ptr, so an App must be made
    // with make_shared and started afterwards, not from a constructor.
    central = std::make_unique<CBCentralManager>(weak_from_this(), nullptr);
    Clock::flush();
  }

  void centralManagerDidDiscoverPeripheral(CBCentralManager*, const std::shared_ptr<CBPeripheral>& p,
                                           const CBAdvertisementData& ad, int rssi) override {
    // A repeated advertisement replaces the entry, so tests read the latest signal strength and
    // clear the map to detect a new sighting.
    seen[p->identifier()] = {p, ad, rssi};
  }
  void centralManagerDidConnectPeripheral(CBCentralManager*, const std::shared_ptr<CBPeripheral>& p) override {
    p->setDelegate(weak_from_this());
    p->discoverServices({});
  }
  void centralManagerDidDisconnectPeripheral(CBCentralManager*, const std::shared_ptr<CBPeripheral>&,
                                             const CBErrorRef& error) override {
    // -1 stands for a disconnect that came without an error.
    disconnectError = error ? error->code : -1;
    ++disconnects;
  }
  void peripheralDidDiscoverServices(const std::shared_ptr<CBPeripheral>& p, const CBErrorRef&) override {
    for (const auto& s : p->services()) p->discoverCharacteristics({}, s);
  }
  void peripheralDidDiscoverCharacteristicsForService(const std::shared_ptr<CBPeripheral>& p,
                                                      const std::shared_ptr<CBService>& s, const CBErrorRef&) override {
    for (const auto& c : s->characteristics()) {
      const auto text = c->UUID().UUIDString();
      // One module uses a single characteristic, FFE1, in both directions; the other writes to
      // 6E400002 and notifies on 6E400003.
      if (text == "FFE1") writeChar = notifyChar = c;
      if (text == "6E400002-B5A3-F393-E0A9-E50E24DCCA9E") writeChar = c;
      if (text == "6E400003-B5A3-F393-E0A9-E50E24DCCA9E") notifyChar = c;
    }
    if (notifyChar) p->setNotifyValue(true, notifyChar);
  }
  void peripheralDidUpdateNotificationStateForCharacteristic(const std::shared_ptr<CBPeripheral>&,
                                                             const std::shared_ptr<CBCharacteristic>& c,
                                                             const CBErrorRef&) override {
    ready = c->isNotifying();
  }
  void peripheralDidUpdateValueForCharacteristic(const std::shared_ptr<CBPeripheral>&,
                                                 const std::shared_ptr<CBCharacteristic>& c, const CBErrorRef&) override {
    const auto value = c->value();
    chunks.push_back(value.size());
    // A notification may hold only part of a frame. The assembler keeps the part and calls back
    // once a frame is complete, so chunks grows with every notification and replies with every
    // whole frame.
    assembler.feed(value.data(), value.size(), [&](const zv::frames::FrameView& v) { replies.emplace_back(v); });
  }

  // Scans, connects to the vehicle and waits until notifications are on.
  void connect(const std::shared_ptr<SimulatedVehicle>& vehicle) {
    central->scanForPeripheralsWithServices({});
    Clock::advance(0.1);
    central->stopScan();
    // Throws if the scan did not find the vehicle, so it must be installed and advertising by now.
    peripheral = seen.at(vehicle->identifier()).peripheral;
    central->connectPeripheral(peripheral);
    Clock::advance(0.3);
    ASSERT_TRUE(ready);
    ASSERT_TRUE(vehicle->isConnected());
  }

  void send(uint8_t target, uint8_t command, uint8_t index, Bytes data) {
    const auto bytes = zv::frames::encode(zv::frames::kAppBoardId, target, command, index, data.data(), data.size());
    sendRaw(bytes);
  }
  void sendRaw(const Bytes& bytes) {
    // The 16-bit module takes writes with response; the Nordic one without, in MTU pieces.
    const bool withResponse = writeChar->UUID().UUIDString() == "FFE1";
    const auto type = withResponse ? CBCharacteristicWriteWithResponse : CBCharacteristicWriteWithoutResponse;
    const size_t piece = peripheral->maximumWriteValueLengthForType(type);
    // Sends the frame in order, with a shorter last piece: 24 bytes at a limit of 20 go out as 20
    // and 4.
    for (size_t at = 0; at < bytes.size(); at += piece) {
      peripheral->writeValue(Bytes(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + piece)), writeChar,
                             type);
    }
  }
  // `bytes` counts bytes, not registers, and registers are two bytes each: a read of 64 covers 32
  // of them.
  void read(uint8_t target, uint8_t index, uint8_t bytes) { send(target, 1, index, {bytes}); }

  struct Seen {
    std::shared_ptr<CBPeripheral> peripheral;
    CBAdvertisementData advertisement;
    int rssi;
  };
  std::unique_ptr<CBCentralManager> central;
  std::map<std::string, Seen> seen;
  std::shared_ptr<CBPeripheral> peripheral;
  std::shared_ptr<CBCharacteristic> writeChar, notifyChar;
  bool ready = false;
  int disconnects = 0;
  int64_t disconnectError = 0;
  zv::frames::FrameAssembler assembler;
  std::vector<Frame> replies;
  std::vector<size_t> chunks;
};

// The vehicle comes back already in range, so a test can connect at once; one that makes several
// takes each away with uninstall.
inline std::shared_ptr<SimulatedVehicle> vehicleOf(int line, SerialModule module = SerialModule::ffe0) {
  VehicleConfig config;
  config.line = line;
  config.module = module;
  auto vehicle = SimulatedVehicle::make(config);
  vehicle->install();
  return vehicle;
}

// Lowest byte first, the order the vehicle expects: 500000 (0x7A120) becomes 20 A1 07 00.
inline Bytes u32le(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Gives each test a new App, already started. Vehicles are left to the test, and a loop over
// several may replace `app` with a new one to drop what the last round collected.
class VehicleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_shared<App>();
    app->start();
  }
  std::shared_ptr<App> app;
};

}  // namespace zv::test
