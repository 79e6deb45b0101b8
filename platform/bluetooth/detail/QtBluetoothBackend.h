#pragma once

#include <memory>

#include "platform/bluetooth/BluetoothBackend.h"

namespace zv::detail {

// The backend of this machine's Bluetooth adapter, through QtBluetooth. It
// needs the Qt event loop of the desktop host on the main thread.
std::unique_ptr<CentralBackend> makeQtBluetoothBackend(std::weak_ptr<CentralBackendClient> client);

}  // namespace zv::detail
