// Process entry: the desktop host runs the application with the app's delegate.
#include <memory>

#include "app/AppDelegate.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/host/DesktopHost.h"
#include "sim/vehicle/DefaultVehicles.h"

int main(int argc, char** argv) {
  // On the simulated radio the rider finds one vehicle of each line nearby.
  std::vector<std::shared_ptr<zv::sim::SimulatedVehicle>> vehicles;
  if (zv::SimulatedRadio::isSelected()) vehicles = zv::sim::installDefaultVehicles();
  return UIApplicationMain(argc, argv, std::make_shared<AppDelegate>());
}
