/*
 * Picks the Bluetooth backend from an environment variable, read again for each central that is
 * made.
 */
#include <cstdlib>
#include <string>

#include "platform/bluetooth/BluetoothBackend.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/bluetooth/detail/QtBluetoothBackend.h"

namespace zv {

// An unset variable gives null, which must be tested before the string is built; the match is
// exact, so "QT" picks the simulated radio.
bool SimulatedRadio::isSelected() {
  const char* choice = std::getenv("ZV_BLUETOOTH_BACKEND");
  return !(choice && std::string(choice) == "qt");
}

namespace detail {

std::unique_ptr<CentralBackend> makeCentralBackend(std::weak_ptr<CentralBackendClient> client) {
  if (!SimulatedRadio::isSelected()) return makeQtBluetoothBackend(std::move(client));
  return SimulatedRadio::shared().makeCentral(std::move(client));
}

}  // namespace detail
}  // namespace zv
