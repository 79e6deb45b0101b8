/*
 * Models the discovered services as a tree that the app can hold on to. A service owns its
 * characteristics through shared pointers, while the pointers upwards are weak, so no ownership
 * cycle keeps the tree alive. What is fixed at construction is read without a lock; what changes
 * later is guarded by a mutex in each object and written through private setters.
 */
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/bluetooth/CBTypes.h"
#include "platform/bluetooth/CBUUID.h"

// Declared here, not included, because CBPeripheral.h includes this header; smart pointers to the
// type are enough.
class CBPeripheral;
class CBService;
namespace zv::detail {
class CentralCore;
}

// A characteristic of a discovered service. Its value is the last one read or
// notified; it changes on the central manager's queue.
class CBCharacteristic {
 public:
  CBCharacteristic(CBUUID uuid, CBCharacteristicProperties properties, std::weak_ptr<CBService> service)
      : uuid_(std::move(uuid)), properties_(properties), service_(std::move(service)) {}

  const CBUUID& UUID() const { return uuid_; }
  CBCharacteristicProperties properties() const { return properties_; }
  std::shared_ptr<CBService> service() const { return service_.lock(); }
  std::vector<uint8_t> value() const;
  bool isNotifying() const;

 private:
  friend class zv::detail::CentralCore;
  // Needed by CBPeripheral::setServices, which clears the notifying flag of characteristics whose
  // service went away.
  friend class CBPeripheral;
  void setValue(std::vector<uint8_t> value);
  void setNotifying(bool on);

  const CBUUID uuid_;
  const CBCharacteristicProperties properties_;
  const std::weak_ptr<CBService> service_;
  // Guards value_ and notifying_; the members above are const and need no lock.
  mutable std::mutex mutex_;
  std::vector<uint8_t> value_;
  bool notifying_ = false;
};

// A service of a connected peripheral; its characteristics appear once
// discoverCharacteristics has reported them.
class CBService {
 public:
  CBService(CBUUID uuid, bool isPrimary, std::weak_ptr<CBPeripheral> peripheral)
      : uuid_(std::move(uuid)), primary_(isPrimary), peripheral_(std::move(peripheral)) {}

  const CBUUID& UUID() const { return uuid_; }
  bool isPrimary() const { return primary_; }
  std::shared_ptr<CBPeripheral> peripheral() const { return peripheral_.lock(); }
  std::vector<std::shared_ptr<CBCharacteristic>> characteristics() const;

 private:
  friend class zv::detail::CentralCore;
  void setCharacteristics(std::vector<std::shared_ptr<CBCharacteristic>> list);

  const CBUUID uuid_;
  const bool primary_;
  const std::weak_ptr<CBPeripheral> peripheral_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<CBCharacteristic>> characteristics_;
};
