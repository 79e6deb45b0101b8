#include "platform/bluetooth/detail/QtBluetoothBackend.h"

#include "platform/bluetooth/SimulatedRadio.h"

namespace zv::detail {

std::unique_ptr<CentralBackend> makeQtBluetoothBackend(std::weak_ptr<CentralBackendClient> client) {
  return SimulatedRadio::shared().makeCentral(std::move(client));
}

}  // namespace zv::detail
