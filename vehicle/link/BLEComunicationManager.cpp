/*
 * Runs the Bluetooth link to a vehicle: it searches, connects, sends register commands and sorts
 * incoming frames into shared stores. Each search makes a new SerialGATT with this object as its
 * delegate; a found or chosen peripheral goes through connectDevice, whose timer asks for
 * registers until register 26 is non-zero. Received bytes pass through assembler_ and deliverFrame
 * to ParsBLE, which fills the register maps, the black-box store or the IAP answer, and a
 * notification follows. Delegate calls are queued on the main queue, except deviceWillConnect,
 * which runs at once.
 */
#include "vehicle/link/BLEComunicationManager.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"
#include "vehicle/link/VehicleLines.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {
constexpr const char* kLastPeripheralKey = "zv_ble_identifier";
}

std::shared_ptr<BLEComunicationManager> BLEComunicationManager::sharedManager() {
  static std::mutex mutex;
  static std::shared_ptr<BLEComunicationManager> instance;
  static bool hooked = false;
  std::lock_guard lock(mutex);
  if (!hooked) {
    hooked = true;
    // Registered once, however often the instance is remade. The hook takes the instance out under
    // the lock but stops its timer after releasing it, so the old manager's teardown cannot meet
    // the held mutex, which is not recursive.
    zv::ResetHooks::add([] {
      std::shared_ptr<BLEComunicationManager> old;
      {
        std::lock_guard inner(mutex);
        old.swap(instance);
      }
      if (old) old->stopConnTimer();
    });
  }
  if (!instance) instance = std::make_shared<BLEComunicationManager>();
  return instance;
}

BLEComunicationManager::BLEComunicationManager() = default;

// Returns a copy taken under the lock, so a caller keeps a usable sensor even if a new search
// replaces it meanwhile.
std::shared_ptr<SerialGATT> BLEComunicationManager::sensor() const {
  std::lock_guard lock(sensorMutex_);
  return sensor_;
}

// ---- search and connection -------------------------------------------------

void BLEComunicationManager::searchDevices() {
  isDiscoveredDevices_ = false;
  discoverdDevices_->clear();
  // The vehicle found next must not show this one's values.
  forgetVehicleValues();
  setupSerialGATT();
  disconnectDevice();
  std::weak_ptr<BLEComunicationManager> weak = weak_from_this();
  auto sensorOfSearch = sensor();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 300 * NSEC_PER_MSEC), dispatch_get_main_queue(),
                 [weak, sensorOfSearch] {
                   auto self = weak.lock();
                   // A newer search has its own scan.
                   if (self && self->sensor() == sensorOfSearch) sensorOfSearch->findPeripherals(8);
                 });
}

// Needs the manager to be owned by a shared_ptr, as shared_from_this throws otherwise. setup()
// runs after the lock is released, so a callback from it may call sensor().
void BLEComunicationManager::setupSerialGATT() {
  auto fresh = SerialGATT::initWithDelegate(std::weak_ptr<BTSmartSensorDelegate>(shared_from_this()));
  {
    std::lock_guard lock(sensorMutex_);
    sensor_ = fresh;
  }
  fresh->setup();
}

void BLEComunicationManager::connectDevice(const std::shared_ptr<CBPeripheral>& peripheral) {
  auto s = sensor();
  // Before setupSerialGATT has run there is no sensor; the call then ends without a report to the
  // delegate.
  if (!s || !peripheral) return;
  // One vehicle at a time: the transport ends the link to another one (left
  // up by a cancelled pairing prompt), and its values go with it.
  if (auto previous = s->linkPeripheral(); previous && previous != peripheral) forgetVehicleValues();
  // Set before the timer starts, because the ticks check this peripheral's state to notice a lost
  // link.
  connectingPeripheral_ = peripheral;
  if (auto d = delegate()) d->deviceWillConnect();
  // Comes before connect, so that register 26 is cleared before the new link can deliver a value.
  startConnTimer();
  s->connect(peripheral);
}

void BLEComunicationManager::disconnectDevice() {
  if (auto s = sensor()) s->disconnect();
}

void BLEComunicationManager::forgetVehicleValues() {
  ZVCmdMap.zero();
  ZVBmsCmdMap.zero();
  ZVExtraCmdMap.zero();
}

bool BLEComunicationManager::isConnect() const {
  auto s = sensor();
  return s && s->isConnect();
}

void BLEComunicationManager::startConnTimer() {
  // connTimerAction takes a non-zero register 26 as the vehicle's answer; a value left from an
  // earlier link would count as success too soon.
  ZVCmdMap.set(26, 0);
  // Ends a running timer first, so two never count connTicks_ together.
  stopConnTimer();
  connTicks_ = 0;
  std::weak_ptr<BLEComunicationManager> weak = weak_from_this();
  connTimer_ = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [weak](NSTimer* t) {
    if (auto self = weak.lock()) self->connTimerAction(t);
  });
}

void BLEComunicationManager::stopConnTimer() {
  if (connTimer_) connTimer_->invalidate();
  connTimer_.reset();
}

// Runs every 0.1 s and tests in this order: link lost, vehicle answered, time over, and otherwise
// perhaps another read request. An answer seen on the last tick therefore still counts as a
// connection.
void BLEComunicationManager::connTimerAction(NSTimer*) {
  ++connTicks_;
  // The vehicle dropped the link (or it never started) before answering: no
  // transport report will come for this attempt any more, so the check ends
  // here. Giving it up through the transport's one-shot flags would leave
  // them armed for the next loss of this search.
  if (connectingPeripheral_ && connectingPeripheral_->state() == CBPeripheralStateDisconnected) {
    peripheralDidFailedConnect();
    return;
  }
  std::weak_ptr<BLEComunicationManager> weak = weak_from_this();
  if (ZVCmdMap[26] != 0 && isConnect()) {
    stopConnTimer();
    connectingPeripheral_.reset();
    saveLastPeripheralIdentifier();
    dispatch_async(dispatch_get_main_queue(), [weak] {
      if (auto self = weak.lock()) {
        if (auto d = self->delegate()) d->deviceDidConnected();
      }
    });
    return;
  }
  if (connTicks_ >= kConnTicksMax) {
    stopConnTimer();
    auto s = sensor();
    // Moved out, so the member is already empty if disconnect calls back into this object.
    auto pending = std::move(connectingPeripheral_);
    if (s && s->isConnect()) {
      s->setDisconnectByNoData(true);
      s->disconnect();
    } else if (s && pending) {
      // The link never came up: cancelling the attempt reports a disconnect,
      // which the flags turn into a failed connection.
      s->setDisconnectByNoData(true);
      s->setInitiator(true);
      s->disconnect(pending);
    }
    return;
  }
  // Asks only while the link is up, and on every kConnReadEvery-th tick. The answer reaches
  // ZVCmdMap through ParsBLE, where a later tick can find register 26 set.
  if (isConnect() && connTicks_ % kConnReadEvery == 0) ZVRobotAdaptor::robotSendReadCmd(16, 22);
}

std::string BLEComunicationManager::lastPeripheralIdentifier() const {
  return NSUserDefaults::standardUserDefaults()->stringForKey(kLastPeripheralKey);
}

void BLEComunicationManager::saveLastPeripheralIdentifier() {
  auto s = sensor();
  auto p = s ? s->activePeripheral() : nullptr;
  // With no active peripheral the identifier saved earlier stays.
  if (p) NSUserDefaults::standardUserDefaults()->setObject(p->identifier(), kLastPeripheralKey);
}

void BLEComunicationManager::removelastPeripheralIdentifier() {
  NSUserDefaults::standardUserDefaults()->removeObjectForKey(kLastPeripheralKey);
}

// An empty stored identifier matches nothing, so peripheralFound then connects to no device by
// itself.
bool BLEComunicationManager::isLastPeripheral(const std::shared_ptr<CBPeripheral>& peripheral) const {
  const std::string last = lastPeripheralIdentifier();
  return peripheral && !last.empty() && peripheral->identifier() == last;
}

// Blocks the calling thread in 10 ms steps for about time milliseconds at most: 500 allows 50
// sleeps. ParsBLE sets the flag, so frames must arrive on another thread. The flag is not cleared
// here; one still set from an earlier answer returns true at once.
bool BLEComunicationManager::isIAPResponseDuring(long long time) {
  for (long long waited = 0; !bIAPAnswer_ && waited < time; waited += 10) NSThread::sleepForTimeInterval(0.01);
  return bIAPAnswer_;
}

// ---- transport events ------------------------------------------------------

void BLEComunicationManager::peripheralFound(const std::shared_ptr<ZVBLEDevice>& device) {
  isDiscoveredDevices_ = true;
  device->addedTo(*discoverdDevices_);
  if (isLastPeripheral(device->peripheral())) {
    // The remembered vehicle is connected without asking, and connectDevice runs before the device
    // list is reported below, so the delegate hears deviceWillConnect first.
    if (auto s = sensor()) s->stopScan();
    ZVCmdMap.zero();
    device->checkRobotType();
    connectDevice(device->peripheral());
  }
  std::weak_ptr<BLEComunicationManager> weak = weak_from_this();
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (auto self = weak.lock()) {
      if (auto d = self->delegate()) d->discoverDevices(self->discoverdDevices_);
    }
  });
}

void BLEComunicationManager::peripheralStopFound() {
  std::weak_ptr<BLEComunicationManager> weak = weak_from_this();
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (auto self = weak.lock()) {
      if (auto d = self->delegate()) {
        if (self->isDiscoveredDevices_) {
          d->reDiscover();
        } else {
          d->discoverNoDevices();
        }
      }
    }
  });
}

// Only passes the loss on; the register values stay until something like the next searchDevices
// clears them.
void BLEComunicationManager::peripheralDidDisconnect() {
  std::weak_ptr<BLEComunicationManager> weak = weak_from_this();
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (auto self = weak.lock()) {
      if (auto d = self->delegate()) d->deviceDidDisconnected();
    }
  });
}

// connTimerAction also ends here when it finds the link gone. Stopping the timer and dropping the
// peripheral first keeps a later tick from reporting the same failure again.
void BLEComunicationManager::peripheralDidFailedConnect() {
  stopConnTimer();
  connectingPeripheral_.reset();
  std::weak_ptr<BLEComunicationManager> weak = weak_from_this();
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (auto self = weak.lock()) {
      if (auto d = self->delegate()) d->deviceFailedConnected();
    }
  });
}

void BLEComunicationManager::serialGATTCharValueUpdateValue(const NSData& data) {
  ParseFrame(reinterpret_cast<const char*>(data.data()), data.size());
}

// ---- frames out ------------------------------------------------------------

void BLEComunicationManager::PushFrameWith(unsigned char target, unsigned char length, unsigned char command,
                                           unsigned char index, const char* pData) {
  const auto bytes = zv::frames::encode(zv::frames::kAppBoardId, target, command, index,
                                        reinterpret_cast<const uint8_t*>(pData), length);
  // An empty result means that no frame was made, and nothing is sent.
  if (!bytes.empty()) SendData(bytes);
}

void BLEComunicationManager::SendReadCmdWithIndex(unsigned char index, unsigned char Length, unsigned char ID) {
  // A read request is command 1 with a single data byte, the length asked for.
  const char count = static_cast<char>(Length);
  PushFrameWith(ID, 1, 1, index, &count);
}

void BLEComunicationManager::SendWriteOneWordCmdWithIndex(unsigned char index, short Data, int ID) {
  // The local copy changes at once, without waiting for the vehicle. The word travels low byte
  // first: 0x1234 goes out as 34 12.
  ZVCmdMap.set(index, Data);
  const char bytes[2] = {static_cast<char>(Data & 0xFF), static_cast<char>((Data >> 8) & 0xFF)};
  PushFrameWith(static_cast<unsigned char>(ID), 2, 3, index, bytes);
}

void BLEComunicationManager::SendWriteWordsCmdWithIndex(unsigned char index, unsigned char Wordsnum,
                                                        const char* pData, int ID) {
  if (pData == nullptr) return;
  const size_t bytes = static_cast<size_t>(Wordsnum) * 2;
  ZVCmdMap.storeBytes(index, reinterpret_cast<const uint8_t*>(pData), bytes);
  // The byte count travels in 8 bits; more than 126 words cannot be framed.
  if (bytes > zv::frames::kMaxData) return;
  // After the check above the cast to 8 bits loses nothing; 200 words, or 400 bytes, would have
  // become 144.
  PushFrameWith(static_cast<unsigned char>(ID), static_cast<unsigned char>(bytes), 3, index, pData);
}

// Sends command 10 without data, then blocks the calling thread for half a second.
void BLEComunicationManager::restartFirmwareCmd(unsigned char target) {
  PushFrameWith(target, 0, 10, 0, nullptr);
  NSThread::sleepForTimeInterval(0.5);
}

void BLEComunicationManager::SendData(const NSData& bytes) {
  if (auto s = sensor()) s->write(bytes);
}

// ---- frames in -------------------------------------------------------------

unsigned short BLEComunicationManager::CheckSum(const unsigned char* bytes, unsigned short length) {
  return zv::frames::checksum(bytes, length);
}

void BLEComunicationManager::ParseFrame(const char* bytes, size_t length) {
  assembler_.feed(reinterpret_cast<const uint8_t*>(bytes), length,
                  [this](const zv::frames::FrameView& frame) { deliverFrame(frame); });
}

// Shares assembler_ with ParseFrame, so bytes given to either one continue the same stream.
void BLEComunicationManager::ParseData(unsigned char byte) {
  assembler_.feed(&byte, 1, [this](const zv::frames::FrameView& frame) { deliverFrame(frame); });
}

// A frame that does not convert is dropped without a count or a notification. ParsBLE runs before
// the notification, so an observer finds the new values already stored.
void BLEComunicationManager::deliverFrame(const zv::frames::FrameView& frame) {
  unsigned char buffer[zv::frames::kMaxData + 4];
  if (zv::frames::toParsLayout(frame, buffer, sizeof buffer) == 0) return;
  ParsBLE(buffer, ZVRobotAdaptor::frameWithCmdID());
  ++frameCount_;
  NSNotificationCenter::defaultCenter()->postNotificationName(kNotification_BLEInformation);
}

// Expects length, source, command and index in bytes 0 to 3 and the data from byte 4. The length
// is 2 more than the data, so 22 data bytes give 24, and the caller must supply all the bytes it
// announces.
void BLEComunicationManager::ParsBLE(const unsigned char* frame, unsigned long long expectedSource) {
  if (frame == nullptr) return;
  const unsigned L = frame[0];
  const unsigned source = frame[1];
  const unsigned command = frame[2];
  const unsigned index = frame[3];
  // L counts command and index too; anything shorter carries no data.
  const size_t dataBytes = L >= 2 ? L - 2 : 0;
  const uint8_t* data = frame + 4;
  // The black-box reader sees this frame's record and command together.
  std::lock_guard<std::recursive_mutex> hold(zv::link::blackBoxMutex());

  switch (command) {
    case 1: {
      ZVRegisterMap* map = nullptr;
      // Tested first, so the expected board's values go to ZVCmdMap whatever else its id matches.
      // A source that fits none of the three leaves map null and its data is dropped.
      if (source == expectedSource) {
        map = &ZVCmdMap;
      } else if (zv::vehicle::isBatteryBoard(static_cast<uint8_t>(source))) {
        map = &ZVBmsCmdMap;
      } else if (zv::vehicle::isThirdBoard(static_cast<uint8_t>(source))) {
        map = &ZVExtraCmdMap;
      }
      if (map) map->storeBytes(static_cast<int>(index), data, dataBytes);
      break;
    }
    case 5:
      // Without data the index byte is an error code; with data it is the low byte of the address.
      if (L <= 2) {
        ZVBlackBox.setError(static_cast<uint8_t>(index));
      } else {
        ZVBlackBox.setError(0);
        // For example, index 0x10 and data[0] 0x04 give 0x0410, which is 1040.
        const int address = static_cast<int>(index | (static_cast<unsigned>(data[0]) << 8));
        if (address >= 1024) {
          // The 3 stands for command, index and high address byte; what is left is words of two
          // bytes. L = 7 gives 2 words and L = 11 gives 4, and longer frames are cut to 4.
          const int words = L < 13 ? static_cast<int>((L - 3) / 2) : 4;
          ZVBlackBox.append(address, data + 1, words);
        }
      }
      break;
    // These four commands share one flag and one result, so a waiter cannot tell from them which
    // command was answered.
    case 7:
    case 8:
    case 9:
    case 10:
      bIAPAnswer_ = true;
      IAPresult_ = static_cast<unsigned char>(index);
      break;
    default:
      break;
  }
  // Keeps the header of the latest frame, also for commands that the switch ignores; the data
  // bytes are not kept here.
  gFrameBuf.set(0, static_cast<uint8_t>(L));
  gFrameBuf.set(1, static_cast<uint8_t>(source));
  gFrameBuf.set(2, static_cast<uint8_t>(command));
  gFrameBuf.set(3, static_cast<uint8_t>(index));
}

// ---- stores ----------------------------------------------------------------

void BLEComunicationManager::clearBlackBox() { ZVBlackBox.clear(); }
// Each getter asks the store separately, so a frame that arrives between two calls can change the
// answers.
unsigned char BLEComunicationManager::getBlackBoxError() const { return ZVBlackBox.error(); }
int BLEComunicationManager::getBlackBoxLen() const { return ZVBlackBox.count(); }
int BLEComunicationManager::getBlackBoxAddr() const { return ZVBlackBox.address(); }
short BLEComunicationManager::getBlackBox(int i) const { return ZVBlackBox.word(i); }
void BLEComunicationManager::ZVCleargFrameBuf() { gFrameBuf.clear(); }
ZVBlackBoxStore::Reading BLEComunicationManager::getBlackBoxReading() const { return ZVBlackBox.reading(); }
