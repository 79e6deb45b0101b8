#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ZVBaseModel.h"

// The firmware catalogue of one server check, and the programming of the
// vehicle's boards over the link when the rider accepts it
// (docs/vehicle-protocol.md, "Firmware programming").
//
// The update runs on a background queue and blocks it; its reports go to the
// caller's blocks on the main queue. fPrg2 is written there and read by the
// screen's timer. An update can be cancelled between two steps.
class ZVFirmwareCheckModel : public ZVBaseModel {
 public:
  using TextBlock = std::function<void(const std::string& text)>;
  // A nil text (std::nullopt) means the vehicle is not in a state to be programmed.
  using FailureBlock = std::function<void(const std::optional<std::string>& text)>;

  // The whole reply envelope of "VersionCheck/check".
  static std::shared_ptr<ZVFirmwareCheckModel> initWithDic(const nlohmann::json& dic);

  // Boards in this catalogue and their images, check codes and latest versions.
  bool check_ctrl = false, check_ble = false, check_ahrs = false, check_driv = false, check_dash = false,
       check_bms = false, check_bms1 = false;
  std::string ctrl, ble, ahrs, driv, dash, bms, bms1;
  int32_t ctrl_verify = 0, ble_verify = 0, ahrs_verify = 0, driv_verify = 0, dash_verify = 0, bms_verify = 0,
          bms1_verify = 0;
  int32_t ctrl_version = 0, ble_version = 0, ahrs_version = 0, driv_version = 0, dash_version = 0, bms_version = 0,
          bms1_version = 0;

  // Latest versions ("1.2.3", no "V").
  std::string ctrlVersion_latest() const;
  std::string dashboardVersion_latest() const;
  std::string ahrsVersion_latest() const;
  std::string driverVersion_latest() const;
  std::string bleVersion_latest() const;
  std::string bmsVersion_latest() const;
  std::string bms1Version_latest() const;  // bms_version: the Tessar's first battery
  std::string bms2Version_latest() const;  // bms1_version: the Tessar's second battery
  // Current versions from the main mirror, by line.
  static std::string ctrlVersion_cur();
  static std::string dashboardVersion_cur();
  static std::string ahrsVersion_cur();
  static std::string driverVersion_cur();
  static std::string bleVersion_cur();
  static std::string bmsVersion_cur();
  static std::string bms1Version_cur();
  static std::string bms2Version_cur();
  // "%ld.%ld.%ld" of the word's three 4-bit fields.
  static std::string versionText(int word);

  nlohmann::json data = nlohmann::json::array();  // the decoded entries
  bool isTestDevice = false;
  int32_t firmMask = 0;          // one bit per board in the catalogue (1 << channel)
  std::atomic<float> fPrg2{0};   // progress of the running update, 0 to 1
  std::vector<std::string> firmwareKeys;  // board keys in the catalogue, in its order
  // Which boards the update programs (set by isNeedToUpdate).
  bool updateDashbord = false, updateAhrs = false, updateDriver = false, updateBle = false, updateBms = false,
       updateBms1 = false, updateBms2 = false, updateCtrl = false;
  int32_t firmwareCount = 0;

  // Parse helpers.
  static int32_t maskFromKey(const std::string& key);
  static std::string versionKeyFromMask(int32_t mask);
  static std::string binKeyFromMask(int32_t mask);
  static std::string verifyKeyFromMask(int32_t mask);
  void parseFromMask(int32_t mask, const nlohmann::json& dic);

  // True when at least one board of the connected line may be programmed: the
  // catalogue names it, the vehicle reports a version for it and the two
  // differ. Fills the update flags and firmwareCount.
  bool isNeedToUpdate();

  // Checks every image of the update before anything is sent. Success runs
  // on the calling thread (the update follows on it), failure on the main queue.
  void checkBinSuccess(std::function<void()> success, FailureBlock failure);
  bool checkCodeWithChannel(int channel, const std::string& bin, int verify) const;
  static int32_t binLength(const std::string& bin);
  static void getBytes(uint8_t* buffer, const std::string& bin, uint64_t len);
  static void str(const char* bytes, char* toHex, int len);

  // Programs the boards; blocks the calling (background) thread.
  void updateFirmwareProgressBlock(TextBlock progress, TextBlock success, FailureBlock failure);
  // Ends the update: a running one is cancelled (its open board restarted)
  // and the vehicle unlocked once it stopped; otherwise the vehicle is
  // unlocked when the update held it locked.
  void releaseAndUnlock();
  // The screen locked the vehicle for the update (or found it locked): the
  // update releases it when it ends.
  void lockForUpdate(bool sendLock);
  bool isUpdating() const { return running_.load(); }
  // The boards this update has programmed so far (1 << channel each).
  int32_t programmedMask() const { return programmed_.load(); }
  bool holdsLock() const { return lockHeld_.load(); }

  // Steps of the update, one board channel each (YES = passed).
  bool isIAPStart(int channel);
  bool isIAPResultOK(int channel, uint64_t dataLen, int index, uint64_t pos);
  bool isIAPCRCOK(int channel);
  bool IAP_UpdateBin(int channel);
  static int userID(int channel);
  static int ctrlChannel();
  int firmCount() const { return firmwareCount; }
  // The progress text of step 0 (getting ready), 1 to 7 (board channel + 1)
  // or 8 (restarting and reading the versions back).
  std::string updateStr(int step) const;
  // A board of the connected line: the key of its name in the string table,
  // its version now, the catalogue's, and whether the update programs it.
  static std::string boardNameKey(int channel);
  static std::string currentVersion(int channel);
  std::string latestVersion(int channel) const;
  bool updatesBoard(int channel) const { return isUpdating(channel); }
  // The boards the update programs, in its order.
  std::vector<int> plannedChannels() const;

  // The failure report of a board: its own text, or "BMS" / "BLE" before the
  // text for one board, which alone starts the sentence.
  static std::string failureText(int channel);

  // The versions of the boards an update programmed, before and after, as
  // the update record reports them ("ctrl 1.2.3, dash 1.0.1").
  std::string updatedVersions(bool latest) const;

  // Waits of the steps, in milliseconds, and tries of a block.
  static constexpr long long kOpenWait = 2000;
  static constexpr long long kBlockWait = 3000;
  static constexpr long long kVerifyWait = 3000;
  static constexpr long long kRestartWait = 1000;
  static constexpr int kBlockTries = 3;

 private:
  struct Image {
    int channel;
    const std::string* bin;
    int32_t verify;
    int32_t version;
  };
  Image imageOf(int channel) const;
  bool isUpdating(int channel) const;
  bool answered(long long waitMs, bool* error);
  bool vehicleReady();
  bool readBackVersions(const std::vector<int>& channels);
  void finishUpdate();

  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> lockHeld_{false};
  std::atomic<int32_t> programmed_{0};
  // The programmed boards' versions before the update, by channel.
  std::vector<std::pair<int, int>> before_;
  uint64_t totalBytes_ = 0;
  uint64_t doneBytes_ = 0;
};
