#pragma once

// The CoreBluetooth central role, as the app uses it.
#include "platform/bluetooth/CBCentralManager.h"
#include "platform/bluetooth/CBPeripheral.h"
#include "platform/bluetooth/CBService.h"
#include "platform/bluetooth/CBTypes.h"
#include "platform/bluetooth/CBUUID.h"
