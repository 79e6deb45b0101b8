#pragma once

#include <memory>
#include <vector>

class ZVBLEDevice;
// As in vehicle/link/ZVBLEDevice.h.
using ZVBLEDeviceList = std::vector<std::shared_ptr<ZVBLEDevice>>;

// What the screen that listens to the link hears, always on the main queue.
// Every method is optional. Kept apart from the link manager so that the base
// screens, which are delegates, don't pull the whole link into every screen.
class BLEComunicationManagerDelegate {
 public:
  virtual ~BLEComunicationManagerDelegate() = default;
  virtual void discoverDevices(const std::shared_ptr<ZVBLEDeviceList>& devices) { (void)devices; }
  virtual void discoverNoDevices() {}
  virtual void reDiscover() {}
  virtual void deviceWillConnect() {}
  virtual void deviceDidConnected() {}
  virtual void deviceDidDisconnected() {}
  virtual void deviceFailedConnected() {}
};
