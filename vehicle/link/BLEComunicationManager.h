#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSTimer.h"
#include "vehicle/link/BLEComunicationManagerDelegate.h"
#include "vehicle/link/SerialGATT.h"
#include "vehicle/link/VehicleFrames.h"
#include "vehicle/link/ZVBLEDevice.h"
#include "vehicle/link/ZVRegisterMirror.h"

// Posted after each parsed vehicle frame, without object or payload.
inline constexpr const char* kNotification_BLEInformation = "Notification_BLEInformation";

// The single owner of the vehicle link: search, the list of vehicles found,
// reconnection of the last one, the connection check, and the frame layer.
class BLEComunicationManager : public BTSmartSensorDelegate,
                               public std::enable_shared_from_this<BLEComunicationManager> {
 public:
  static std::shared_ptr<BLEComunicationManager> sharedManager();

  std::shared_ptr<BLEComunicationManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BLEComunicationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<SerialGATT> sensor() const;
  const std::shared_ptr<ZVBLEDeviceList>& discoverdDevices() const { return discoverdDevices_; }
  bool isDiscoveredDevices() const { return isDiscoveredDevices_; }
  const std::shared_ptr<NSTimer>& connTimer() const { return connTimer_; }
  int frameCount() const { return frameCount_.load(); }
  bool bIAPAnswer() const { return bIAPAnswer_.load(); }
  unsigned char IAPresult() const { return IAPresult_.load(); }

  // Search and connection (main thread).
  void searchDevices();
  void setupSerialGATT();
  void connectDevice(const std::shared_ptr<CBPeripheral>& peripheral);
  void disconnectDevice();
  bool isConnect() const;
  void startConnTimer();
  void stopConnTimer();
  void connTimerAction(NSTimer* timer);
  std::string lastPeripheralIdentifier() const;  // empty when none
  void saveLastPeripheralIdentifier();
  void removelastPeripheralIdentifier();
  bool isLastPeripheral(const std::shared_ptr<CBPeripheral>& peripheral) const;

  void clearFrameCount() { frameCount_ = 0; }
  void clearIAPSig() {
    bIAPAnswer_ = false;
    IAPresult_ = 9;
  }
  bool isIAPresultError() const { return IAPresult_.load() != 0; }
  void setIAPOK() { IAPresult_ = 0; }
  // Waits up to `time` milliseconds for a firmware-update answer; off the main thread.
  bool isIAPResponseDuring(long long time);

  // Frames out (any thread).
  void PushFrameWith(unsigned char target, unsigned char length, unsigned char command, unsigned char index,
                     const char* pData);
  void SendReadCmdWithIndex(unsigned char index, unsigned char Length, unsigned char ID);
  void SendWriteOneWordCmdWithIndex(unsigned char index, short Data, int ID);
  void SendWriteWordsCmdWithIndex(unsigned char index, unsigned char Wordsnum, const char* pData, int ID);
  void restartFirmwareCmd(unsigned char target);
  void SendData(const NSData& bytes);

  // Frames in (main thread).
  void ParsBLE(const unsigned char* frame, unsigned long long expectedSource);
  void ParseFrame(const char* bytes, size_t length);
  void ParseData(unsigned char byte);
  static unsigned short CheckSum(const unsigned char* bytes, unsigned short length);

  // The black-box store and the last frame header.
  void clearBlackBox();
  unsigned char getBlackBoxError() const;
  int getBlackBoxLen() const;
  int getBlackBoxAddr() const;
  short getBlackBox(int i) const;
  void ZVCleargFrameBuf();
  // The store and the last frame's command at one moment (the reader's poll).
  ZVBlackBoxStore::Reading getBlackBoxReading() const;

  // BTSmartSensorDelegate
  void peripheralStopFound() override;
  void peripheralFound(const std::shared_ptr<ZVBLEDevice>& device) override;
  void serialGATTCharValueUpdateValue(const NSData& data) override;
  void peripheralDidConnect() override {}
  void peripheralDidDisconnect() override;
  void peripheralDidFailedConnect() override;

  BLEComunicationManager();

  // How long the connection timer waits for the vehicle to answer.
  static constexpr int kConnTicksMax = 50;
  static constexpr int kConnReadEvery = 3;

 private:
  void forgetVehicleValues();
  void deliverFrame(const zv::frames::FrameView& frame);

  std::weak_ptr<BLEComunicationManagerDelegate> delegate_;
  mutable std::mutex sensorMutex_;  // sends come from background queues
  std::shared_ptr<SerialGATT> sensor_;
  std::shared_ptr<ZVBLEDeviceList> discoverdDevices_ = std::make_shared<ZVBLEDeviceList>();
  bool isDiscoveredDevices_ = false;
  std::shared_ptr<NSTimer> connTimer_;
  std::shared_ptr<CBPeripheral> connectingPeripheral_;
  int connTicks_ = 0;
  std::atomic<int> frameCount_{0};
  std::atomic<bool> bIAPAnswer_{false};
  std::atomic<unsigned char> IAPresult_{0};
  zv::frames::FrameAssembler assembler_;
};
