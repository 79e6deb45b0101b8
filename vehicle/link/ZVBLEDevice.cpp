/*
 * Represents one scanned vehicle, works out its line and watches its link. The line comes from the
 * manufacturer data or, failing that, from the advertised name. checkRobotType publishes that line
 * in global state, registers the push tag and starts a one-second timer. The timer compares the
 * peripheral's state with what the transport believes and raises an alert when they disagree after
 * a loss.
 */
#include "vehicle/link/ZVBLEDevice.h"

#include <cstdio>

#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "community/ZVPushManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSUserDefaults.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/VehicleLines.h"
#include "vehicle/link/ZVRegisterMirror.h"

namespace {

int lineFromManufacturerData(const NSData& data) {
  if (data.size() < 3 || data[0] != 0x5A || data[1] != 0x56 || data[2] >= zv::vehicle::kLineCount) return -1;
  return data[2];
}

int lineFromName(const std::string& name) {
  for (int line = 0; line < zv::vehicle::kLineCount; ++line) {
    const std::string prefix = zv::vehicle::vehicleLine(line).name;
    // The name must end after the prefix or go on with a dash: "Tessar" and "Tessar-12" give 3,
    // "Tessarx" gives -1.
    if (name.rfind(prefix, 0) == 0 && (name.size() == prefix.size() || name[prefix.size()] == '-')) return line;
  }
  return -1;
}

}  // namespace

std::shared_ptr<ZVBLEDevice> ZVBLEDevice::initWithAdvertisement(const CBAdvertisementData& advertisement, int rssi,
                                                                const std::shared_ptr<CBPeripheral>& peripheral) {
  auto device = std::make_shared<ZVBLEDevice>();
  device->name_ = advertisement.localName.value_or(peripheral ? peripheral->name() : std::string());
  device->identifier_ = peripheral ? peripheral->identifier() : std::string();
  device->peripheral_ = peripheral;
  device->manufacturerData_ = advertisement.manufacturerData.value_or(NSData());
  device->rssi_ = rssi;
  return device;
}

ZVBLEDevice::~ZVBLEDevice() {
  if (timer_) timer_->invalidate();
  std::fputs(".......\n", stderr);
}

int ZVBLEDevice::line() const {
  const int byData = lineFromManufacturerData(manufacturerData_);
  return byData >= 0 ? byData : lineFromName(name_);
}

bool ZVBLEDevice::checkByManufacturerData(const NSData& data) { return lineFromManufacturerData(data) >= 0; }

bool ZVBLEDevice::filterZelvaneDevice() const { return line() >= 0; }

bool ZVBLEDevice::isEqualTo(const ZVBLEDevice& other) const {
  // Records without an identifier equal nothing, not even each other, so they are never merged.
  return !identifier_.empty() && identifier_ == other.identifier_;
}

bool ZVBLEDevice::checkDuplicateDeviceInArray(const ZVBLEDeviceList& list, int* atIndex) const {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] && isEqualTo(*list[i])) {
      // atIndex is written only on a match and may be null.
      if (atIndex) *atIndex = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void ZVBLEDevice::addedTo(ZVBLEDeviceList& list) {
  int index = -1;
  if (checkDuplicateDeviceInArray(list, &index)) {
    // Updates the listed object in place, so its holders see the new values while its peripheral
    // and timer stay.
    auto& listed = list[static_cast<size_t>(index)];
    listed->name_ = name_;
    listed->rssi_ = rssi_;
    listed->manufacturerData_ = manufacturerData_;
    return;
  }
  list.push_back(shared_from_this());
}

void ZVBLEDevice::checkRobotType() {
  const int decided = line();
  gRobotType = decided >= 0 ? decided : 0;
  gRobotName = name_;
  NSUserDefaults::standardUserDefaults()->setInteger(gRobotType.load(), "zv_lasttimeConnVehicle");
  // Choosing a vehicle subscribes to the pushes of its line.
  registerRobotPush();
  startBLEStatusDetect();
}

void ZVBLEDevice::startBLEStatusDetect() {
  if (timer_) timer_->invalidate();
  sawConnected_ = false;
  // The device owns the timer, so a strong capture would form a cycle and keep both alive.
  std::weak_ptr<ZVBLEDevice> weak = weak_from_this();
  timer_ = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [weak](NSTimer* t) {
    if (auto self = weak.lock()) {
      self->timerAction(t);
    } else {
      t->invalidate();
    }
  });
}

void ZVBLEDevice::timerAction(NSTimer* timer) {
  if (!peripheral_) {
    timer->invalidate();
    return;
  }
  if (peripheral_->state() == CBPeripheralStateConnected) {
    sawConnected_ = true;
    return;
  }
  // A link still being made is not a loss; without this test the first tick could end the watch
  // before the connection is up.
  if (!sawConnected_) return;
  // Gone. The transport reports a loss it hears of; the watchdog speaks only
  // when the transport still believes the link is up.
  timer->invalidate();
  auto sensor = BLEComunicationManager::sharedManager()->sensor();
  // If the transport has already dropped or replaced this peripheral, no alert is raised.
  if (sensor && sensor->activePeripheral() == peripheral_) {
    dispatch_async(dispatch_get_main_queue(), [] {
      if (!g_inUserCenter) ZVHelper::disconnectAlertShow();
    });
  }
}

void ZVBLEDevice::registerRobotPush() {
  // A manager set beforehand is kept; registration failure is only logged.
  if (!pushManger_) pushManger_ = std::make_shared<ZVPushManager>();
  pushManger_->registerRobotTag(gRobotType.load(), [] {}, [] { ZVLog("按车型推送上传tag值失败"); });
}
