#pragma once

#include <memory>
#include <vector>

#include "sim/vehicle/SimulatedVehicle.h"

namespace zv::sim {

// One vehicle of each line, at different distances (RSSI -45 to -85), the
// odd lines on the Nordic UART module, each with a rider going round its
// practice lap (SimulatedRider::practise), installed in the shared radio. The
// app's entry installs them when it runs on the simulated radio.
std::vector<std::shared_ptr<SimulatedVehicle>> installDefaultVehicles();

}  // namespace zv::sim
