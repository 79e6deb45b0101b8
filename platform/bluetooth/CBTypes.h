#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bluetooth/CBUUID.h"

// Enumerations, option keys and the small values CoreBluetooth hands around.

enum CBManagerState : int64_t {
  CBManagerStateUnknown = 0,
  CBManagerStateResetting = 1,
  CBManagerStateUnsupported = 2,
  CBManagerStateUnauthorized = 3,
  CBManagerStatePoweredOff = 4,
  CBManagerStatePoweredOn = 5,
};
// The older names of the same states.
using CBCentralManagerState = CBManagerState;
inline constexpr CBManagerState CBCentralManagerStateUnknown = CBManagerStateUnknown;
inline constexpr CBManagerState CBCentralManagerStatePoweredOff = CBManagerStatePoweredOff;
inline constexpr CBManagerState CBCentralManagerStatePoweredOn = CBManagerStatePoweredOn;

enum CBPeripheralState : int64_t {
  CBPeripheralStateDisconnected = 0,
  CBPeripheralStateConnecting = 1,
  CBPeripheralStateConnected = 2,
  CBPeripheralStateDisconnecting = 3,
};

using CBCharacteristicProperties = uint32_t;
inline constexpr CBCharacteristicProperties CBCharacteristicPropertyBroadcast = 0x01;
inline constexpr CBCharacteristicProperties CBCharacteristicPropertyRead = 0x02;
inline constexpr CBCharacteristicProperties CBCharacteristicPropertyWriteWithoutResponse = 0x04;
inline constexpr CBCharacteristicProperties CBCharacteristicPropertyWrite = 0x08;
inline constexpr CBCharacteristicProperties CBCharacteristicPropertyNotify = 0x10;
inline constexpr CBCharacteristicProperties CBCharacteristicPropertyIndicate = 0x20;

enum CBCharacteristicWriteType : int64_t {
  CBCharacteristicWriteWithResponse = 0,
  CBCharacteristicWriteWithoutResponse = 1,
};

// Scan options (a JSON object): {CBCentralManagerScanOptionAllowDuplicatesKey: true}
// reports every advertisement, not just the first of each peripheral.
inline constexpr const char* CBCentralManagerScanOptionAllowDuplicatesKey = "kCBScanOptionAllowDuplicates";
inline constexpr const char* CBCentralManagerOptionShowPowerAlertKey = "kCBInitOptionShowPowerAlert";

// Error domains and codes, as the platform's NSError carries them.
inline constexpr const char* CBErrorDomain = "CBErrorDomain";
inline constexpr const char* CBATTErrorDomain = "CBATTErrorDomain";
enum CBError : int64_t {
  CBErrorUnknown = 0,
  CBErrorInvalidParameters = 1,
  CBErrorInvalidHandle = 2,
  CBErrorNotConnected = 3,
  CBErrorOutOfSpace = 4,
  CBErrorOperationCancelled = 5,
  CBErrorConnectionTimeout = 6,
  CBErrorPeripheralDisconnected = 7,
  CBErrorUUIDNotAllowed = 8,
  CBErrorAlreadyAdvertising = 9,
  CBErrorConnectionFailed = 10,
};
enum CBATTError : int64_t {
  CBATTErrorInvalidHandle = 0x01,
  CBATTErrorReadNotPermitted = 0x02,
  CBATTErrorWriteNotPermitted = 0x03,
  CBATTErrorRequestNotSupported = 0x06,
  CBATTErrorInvalidAttributeValueLength = 0x0D,
};

// What the platform reports as an NSError: a domain, a code and a text.
// Callbacks receive std::nullopt where the platform passes nil.
struct CBNSError {
  std::string domain;
  int64_t code = 0;
  std::string localizedDescription;
};
using CBErrorRef = std::optional<CBNSError>;

inline CBNSError CBMakeError(CBError code, std::string text) { return {CBErrorDomain, code, std::move(text)}; }
inline CBNSError CBMakeATTError(CBATTError code, std::string text) { return {CBATTErrorDomain, code, std::move(text)}; }

// The advertisement dictionary of a discovery. Each member stands for the
// platform key in its comment; an absent key is an empty optional / list.
struct CBAdvertisementData {
  std::optional<std::string> localName;                // CBAdvertisementDataLocalNameKey
  std::optional<std::vector<uint8_t>> manufacturerData;  // CBAdvertisementDataManufacturerDataKey
  std::vector<CBUUID> serviceUUIDs;                    // CBAdvertisementDataServiceUUIDsKey
  std::optional<bool> isConnectable;                   // CBAdvertisementDataIsConnectable
  std::optional<int> txPowerLevel;                     // CBAdvertisementDataTxPowerLevelKey
};
