#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/bluetooth/BluetoothBackend.h"
#include "platform/bluetooth/CBTypes.h"
#include "platform/foundation/Clock.h"

namespace zv {

// The peripheral's side of one connection of the simulated radio.
class SimulatedLink {
 public:
  virtual ~SimulatedLink() = default;
  virtual bool isConnected() const = 0;
  virtual bool isSubscribed(const CBUUID& service, const CBUUID& characteristic) const = 0;
  // Sends one notification; it reaches the central one connection interval
  // later, or later still when the link already carries as many packets
  // towards the central as one interval holds. False (and nothing sent) when
  // the link is down, the central has not subscribed, or the value is longer
  // than the notification MTU.
  virtual bool notify(const CBUUID& service, const CBUUID& characteristic, const std::vector<uint8_t>& value) = 0;
  // The peripheral ends the link; the central hears
  // centralManagerDidDisconnectPeripheral with CBErrorPeripheralDisconnected.
  virtual void disconnect() = 0;
};

// A peripheral in range of the simulated radio. sim/vehicle implements it;
// the radio calls it on the main queue.
class SimulatedPeripheral {
 public:
  virtual ~SimulatedPeripheral() = default;
  // A UUID text (8-4-4-4-12, upper case), the same for the peripheral's life.
  virtual std::string identifier() const = 0;
  // The device name a central sees as CBPeripheral::name.
  virtual std::string name() const = 0;
  virtual CBAdvertisementData advertisementData() const = 0;
  virtual int rssi() const = 0;
  // A connected peripheral does not advertise, whatever this says.
  virtual bool isAdvertising() const { return true; }
  // False makes connection attempts fail (CBErrorConnectionFailed).
  virtual bool acceptsConnections() const { return true; }
  virtual std::vector<GattServiceInfo> gattServices() const = 0;

  virtual void peripheralDidConnect(const std::shared_ptr<SimulatedLink>& link) = 0;
  virtual void peripheralDidDisconnect() = 0;
  virtual void peripheralDidReceiveWrite(const CBUUID& service, const CBUUID& characteristic,
                                         const std::vector<uint8_t>& value) = 0;
  virtual void peripheralDidChangeSubscription(const CBUUID& service, const CBUUID& characteristic, bool on) {
    (void)service, (void)characteristic, (void)on;
  }
};

namespace detail {
class SimulatedCentral;
class SimulatedConnection;
}  // namespace detail

// The default Bluetooth backend: a radio whose peripherals are objects of
// this process. Every air event is delayed on the Clock by the connection
// interval (one hop; a request and its answer take two), so tests run on
// virtual time. A link carries a limited number of packets per interval in
// each direction: notifications (and write acknowledgements) towards the
// central, write packets towards the peripheral; what does not fit waits for
// the next interval, in order. Peripherals join through the registry below;
// the app never names them.
class SimulatedRadio : public std::enable_shared_from_this<SimulatedRadio> {
 public:
  static SimulatedRadio& shared();
  // Whether new central managers use this radio (ZV_BLUETOOTH_BACKEND is not "qt");
  // the app's entry installs the default vehicles only then.
  static bool isSelected();

  // Settings, with the defaults of a phone talking to a serial module.
  NSTimeInterval connectionInterval() const;  // 0.030 s
  void setConnectionInterval(NSTimeInterval seconds);
  size_t notificationMTU() const;  // 20 bytes of payload per notification / write without response
  void setNotificationMTU(size_t bytes);
  // Packets per connection interval and direction (at least 1). A write with
  // response longer than the MTU takes one packet per MTU's worth of bytes.
  size_t notificationsPerInterval() const;  // 4: peripheral to central
  void setNotificationsPerInterval(size_t packets);
  size_t writesPerInterval() const;  // 4: central to peripheral
  void setWritesPerInterval(size_t packets);
  NSTimeInterval advertisingInterval() const;  // 0.100 s between advertisements of a peripheral
  void setAdvertisingInterval(NSTimeInterval seconds);
  NSTimeInterval supervisionTimeout() const;  // 1.0 s until a central notices a peripheral gone out of range
  void setSupervisionTimeout(NSTimeInterval seconds);
  bool isPoweredOn() const;  // true
  // Switching off ends every link and scan; centrals hear only the state.
  void setPoweredOn(bool on);

  // The registry of peripherals in range.
  void addPeripheral(const std::shared_ptr<SimulatedPeripheral>& peripheral);
  // Out of range: its link, if any, is lost after the supervision timeout.
  void removePeripheral(const std::string& identifier);
  void removeAllPeripherals();
  std::vector<std::shared_ptr<SimulatedPeripheral>> peripherals() const;
  std::shared_ptr<SimulatedPeripheral> peripheral(const std::string& identifier) const;
  bool isConnected(const std::string& identifier) const;

  // The backend of one CBCentralManager.
  std::unique_ptr<detail::CentralBackend> makeCentral(std::weak_ptr<detail::CentralBackendClient> client);

  SimulatedRadio();
  ~SimulatedRadio();

 private:
  friend class detail::SimulatedCentral;
  friend class detail::SimulatedConnection;
  using Connection = detail::SimulatedConnection;

  // Runs the block on the main queue after the given time (or at the given
  // Clock time in nanoseconds), if the radio still exists.
  void later(NSTimeInterval delay, std::function<void(SimulatedRadio&)> block);
  void laterAt(int64_t whenNanos, std::function<void(SimulatedRadio&)> block);
  void scanTick(uint64_t centralId, uint64_t generation);
  void tryConnect(uint64_t centralId, const std::string& identifier, uint64_t attempt);
  // Ends a connection: the peripheral hears of it after the first delay, the
  // central (when told) after the second, with the error (none when it asked).
  void endConnection(const std::shared_ptr<Connection>& connection, NSTimeInterval peripheralDelay,
                     const CBErrorRef& error, bool tellCentral, NSTimeInterval centralDelay = 0);
  std::shared_ptr<Connection> connectionOf(uint64_t centralId, const std::string& identifier) const;
  std::shared_ptr<detail::CentralBackendClient> clientOf(uint64_t centralId) const;

  mutable std::mutex mutex_;
  NSTimeInterval connectionInterval_ = 0.030;
  size_t mtu_ = 20;
  size_t notificationsPerInterval_ = 4;
  size_t writesPerInterval_ = 4;
  NSTimeInterval advertisingInterval_ = 0.100;
  NSTimeInterval supervisionTimeout_ = 1.0;
  bool poweredOn_ = true;
  std::vector<std::shared_ptr<SimulatedPeripheral>> peripherals_;
  std::map<std::string, std::string> known_;  // every peripheral ever in range: identifier -> name

  struct CentralState {
    std::weak_ptr<detail::CentralBackendClient> client;
    bool scanning = false;
    bool allowDuplicates = false;
    std::vector<CBUUID> filter;
    std::set<std::string> reported;
    uint64_t generation = 0;
    std::map<std::string, uint64_t> pending;  // identifier -> attempt number
  };
  uint64_t nextCentralId_ = 1;
  uint64_t nextAttempt_ = 1;
  std::map<uint64_t, CentralState> centrals_;
  std::map<std::string, std::shared_ptr<Connection>> connections_;  // by peripheral identifier
};

}  // namespace zv
