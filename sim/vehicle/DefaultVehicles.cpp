#include "sim/vehicle/DefaultVehicles.h"

#include "sim/vehicle/SimulatedRider.h"

namespace zv::sim {

std::vector<std::shared_ptr<SimulatedVehicle>> installDefaultVehicles() {
  std::vector<std::shared_ptr<SimulatedVehicle>> vehicles;
  for (int line = 0; line < kLineCount; ++line) {
    VehicleConfig config;
    config.line = line;
    config.rssi = -45 - 10 * line;
    config.module = line % 2 == 0 ? SerialModule::ffe0 : SerialModule::nordicUart;
    auto vehicle = SimulatedVehicle::make(config);
    // Someone rides it, so that the tutorials and exercises can be done.
    SimulatedRider::attach(vehicle)->practise();
    vehicle->install();
    vehicles.push_back(vehicle);
  }
  return vehicles;
}

}  // namespace zv::sim
