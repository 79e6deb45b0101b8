#include <cstdlib>
#include <string>

#include "platform/bluetooth/BluetoothBackend.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/bluetooth/detail/QtBluetoothBackend.h"

namespace zv::detail {

std::unique_ptr<CentralBackend> makeCentralBackend(std::weak_ptr<CentralBackendClient> client) {
  const char* choice = std::getenv("ZV_BLUETOOTH_BACKEND");
  if (choice && std::string(choice) == "qt") return makeQtBluetoothBackend(std::move(client));
  return SimulatedRadio::shared().makeCentral(std::move(client));
}

}  // namespace zv::detail
