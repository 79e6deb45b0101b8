#pragma once

// A simulated vehicle connected through the app's own link, the way the
// search screen does it on a tap, on the virtual clock. Free of gtest so the
// benchmarks can use it too; tests assert on what it returns.
#include <memory>

#include "platform/foundation/Clock.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVBLEDevice.h"

namespace zv::test {

// Searches (as a list, not a reconnection to a remembered vehicle), picks
// `vehicle` from the list, connects and waits for the connection check: the
// listed device once both ends have the link, null otherwise.
inline std::shared_ptr<ZVBLEDevice> connectListed(const zv::sim::SimulatedVehicle& vehicle) {
  auto manager = BLEComunicationManager::sharedManager();
  manager->removelastPeripheralIdentifier();
  manager->searchDevices();
  Clock::advance(1.0);
  std::shared_ptr<ZVBLEDevice> device;
  for (const auto& d : *manager->discoverdDevices())
    if (d->identifier() == vehicle.identifier()) device = d;
  if (!device) return nullptr;
  device->checkRobotType();
  manager->connectDevice(device->peripheral());
  Clock::advance(1.0);
  return manager->isConnect() && vehicle.isConnected() ? device : nullptr;
}

struct ConnectedVehicle {
  std::shared_ptr<zv::sim::SimulatedVehicle> vehicle;  // in range even when the link failed
  std::shared_ptr<ZVBLEDevice> device;                 // null when the link failed
};

// A new vehicle of `config` put in range and connected as above.
inline ConnectedVehicle installAndConnect(const zv::sim::VehicleConfig& config) {
  auto vehicle = zv::sim::SimulatedVehicle::make(config);
  vehicle->install();
  return {vehicle, connectListed(*vehicle)};
}

}  // namespace zv::test
