/*
 * Reads a firmware catalogue, compares it with the versions the connected vehicle reports and
 * programs the boards that differ. initWithDic fills the image fields and firmMask, from which
 * plannedChannels builds the ordered list for the image check and the transfer.
 * updateFirmwareProgressBlock sleeps and waits for answers on the calling thread, so it belongs
 * off the main queue, where its reports are posted. running_, cancelled_ and lockHeld_ link it to
 * releaseAndUnlock, which asks a running update to stop and otherwise unlocks the vehicle.
 */
#include "vehicle/screens/ZVFirmwareCheckModel.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "api/ZVBSSDK.h"
#include "common/ZVLog.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSThread.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/FirmwareBoards.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVFirmwareUnlockDebt.h"

namespace fw = zv::firmware;

namespace {

constexpr int kStatusRegister = 178;
constexpr int kLeftSpeed = 39;
constexpr NSTimeInterval kPollStep = 0.1;
constexpr int kReadyRounds = 20;     // 2 s for the vehicle to report itself locked and still
constexpr int kReadBackRounds = 30;  // 3 s for the new versions to show

// Reads the local mirror and sends nothing. A fresh value needs a read command first and some time
// for the answer to arrive.
int wordOf(int reg) { return ZVCmdMap.get(reg); }

std::shared_ptr<BLEComunicationManager> link() { return BLEComunicationManager::sharedManager(); }

// A JSON value read as an integer: a number, or a text of digits (with a sign).
std::optional<int64_t> integer(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_unsigned()) return static_cast<int64_t>(value.get<uint64_t>() & 0xFFFFFFFFu);
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  // Eleven characters are enough for "-2147483648". The limit also keeps the sum below far from
  // overflowing 64 bits.
  if (text.empty() || text.size() > 11) return std::nullopt;
  size_t at = text[0] == '-' ? 1 : 0;
  // A lone minus sign is not a number.
  if (at == text.size()) return std::nullopt;
  int64_t n = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    n = n * 10 + (text[at] - '0');
  }
  return text[0] == '-' ? -n : n;
}

// Posts the block even when the caller is already on the main queue, so it never runs inside the
// call.
void onMain(std::function<void()> block) { dispatch_async(dispatch_get_main_queue(), std::move(block)); }

}  // namespace

// ---- catalogue ---------------------------------------------------------------

std::shared_ptr<ZVFirmwareCheckModel> ZVFirmwareCheckModel::initWithDic(const nlohmann::json& dic) {
  auto model = std::make_shared<ZVFirmwareCheckModel>();
  model->readEnvelope(dic);
  // Each early return still gives a model, not null. Its firmMask has no bits set, so nothing is
  // planned from it.
  if (!dic.is_object()) return model;
  if (auto test = dic.find("is_test"); test != dic.end()) {
    // Takes a boolean, a number or a text of digits: "1" gives true, while "0" and unreadable text
    // give false.
    model->isTestDevice = test->is_boolean() ? test->get<bool>() : integer(*test).value_or(0) != 0;
  }
  auto coded = dic.find("data");
  if (coded == dic.end() || !coded->is_string()) return model;
  const nlohmann::json entries = ZVBSSDK::deCheckCode(coded->get<std::string>());
  if (!entries.is_array()) return model;
  model->data = entries;
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    // One entry may describe several boards; the version keys it holds decide which ones are read.
    for (int channel = 0; channel < fw::kChannelCount; ++channel) {
      const int32_t mask = 1 << channel;
      if (entry.contains(versionKeyFromMask(mask))) model->parseFromMask(mask, entry);
    }
  }
  return model;
}

// Each channel is one bit, so channel 3 gives 8. An unknown key gives 0, which matches no board.
int32_t ZVFirmwareCheckModel::maskFromKey(const std::string& key) {
  const int channel = fw::channelOfKey(key);
  return channel < 0 ? 0 : 1 << channel;
}

namespace {
// Accepts exactly one known bit. Both 0 and a combination such as 3 give -1, and the key functions
// below turn that into an empty string.
int channelOfMask(int32_t mask) {
  for (int c = 0; c < fw::kChannelCount; ++c) {
    if (mask == (1 << c)) return c;
  }
  return -1;
}
}  // namespace

std::string ZVFirmwareCheckModel::versionKeyFromMask(int32_t mask) {
  const int c = channelOfMask(mask);
  return c < 0 ? std::string() : std::string(fw::keyOfChannel(c)) + "_version";
}
std::string ZVFirmwareCheckModel::binKeyFromMask(int32_t mask) {
  const int c = channelOfMask(mask);
  return c < 0 ? std::string() : fw::keyOfChannel(c);
}
std::string ZVFirmwareCheckModel::verifyKeyFromMask(int32_t mask) {
  const int c = channelOfMask(mask);
  return c < 0 ? std::string() : std::string(fw::keyOfChannel(c)) + "_verify";
}

// Takes over one board from an entry. Without a readable version nothing is changed. A missing
// image is stored as an empty string, which checkCodeWithChannel turns down later.
void ZVFirmwareCheckModel::parseFromMask(int32_t mask, const nlohmann::json& dic) {
  const int channel = channelOfMask(mask);
  if (channel < 0 || !dic.is_object()) return;
  const auto version = dic.contains(versionKeyFromMask(mask)) ? integer(dic[versionKeyFromMask(mask)]) : std::nullopt;
  if (!version) return;
  std::string image;
  if (auto bin = dic.find(binKeyFromMask(mask)); bin != dic.end() && bin->is_string()) image = bin->get<std::string>();
  int32_t verify = 0;
  if (auto code = dic.find(verifyKeyFromMask(mask)); code != dic.end()) {
    // Keeps the low 32 bits, so a code above the signed range survives: 4294967295 is stored as -1
    // and goes out again as the same four bytes.
    verify = static_cast<int32_t>(static_cast<uint32_t>(integer(*code).value_or(0)));
  }
  struct Fields {
    bool* check;
    std::string* bin;
    int32_t* verify;
    int32_t* version;
  };
  // The channel number is the index into this table, so the rows must stay in channel order.
  const Fields fields[] = {{&check_ctrl, &ctrl, &ctrl_verify, &ctrl_version},
                           {&check_ble, &ble, &ble_verify, &ble_version},
                           {&check_ahrs, &ahrs, &ahrs_verify, &ahrs_version},
                           {&check_driv, &driv, &driv_verify, &driv_version},
                           {&check_dash, &dash, &dash_verify, &dash_version},
                           {&check_bms, &bms, &bms_verify, &bms_version},
                           {&check_bms1, &bms1, &bms1_verify, &bms1_version}};
  const Fields& f = fields[channel];
  *f.check = true;
  *f.bin = std::move(image);
  *f.verify = verify;
  *f.version = static_cast<int32_t>(*version);
  // A board named again in a later entry replaces the earlier values, but its key is listed once.
  if (!(firmMask & mask)) firmwareKeys.push_back(fw::keyOfChannel(channel));
  firmMask |= mask;
}

// The result points at the text inside this model, so it must not outlive the model. A channel
// without a case falls through to the second battery.
ZVFirmwareCheckModel::Image ZVFirmwareCheckModel::imageOf(int channel) const {
  switch (channel) {
    case fw::kCtrl: return {channel, &ctrl, ctrl_verify, ctrl_version};
    case fw::kBle: return {channel, &ble, ble_verify, ble_version};
    case fw::kAhrs: return {channel, &ahrs, ahrs_verify, ahrs_version};
    case fw::kDriv: return {channel, &driv, driv_verify, driv_version};
    case fw::kDash: return {channel, &dash, dash_verify, dash_version};
    case fw::kBms: return {channel, &bms, bms_verify, bms_version};
    default: return {fw::kBms1, &bms1, bms1_verify, bms1_version};
  }
}

// ---- versions ----------------------------------------------------------------

std::string ZVFirmwareCheckModel::versionText(int word) {
  // Each part takes four bits: 0x0123 reads as 1.2.3. The top four bits are ignored.
  const long major = (word >> 8) & 0xF, minor = (word >> 4) & 0xF, patch = word & 0xF;
  return NSString::stringWithFormat("%ld.%ld.%ld", major, minor, patch);
}

std::string ZVFirmwareCheckModel::ctrlVersion_latest() const { return versionText(ctrl_version); }
std::string ZVFirmwareCheckModel::dashboardVersion_latest() const { return versionText(dash_version); }
std::string ZVFirmwareCheckModel::ahrsVersion_latest() const { return versionText(ahrs_version); }
std::string ZVFirmwareCheckModel::driverVersion_latest() const { return versionText(driv_version); }
std::string ZVFirmwareCheckModel::bleVersion_latest() const { return versionText(ble_version); }
std::string ZVFirmwareCheckModel::bmsVersion_latest() const { return versionText(bms_version); }
// Battery names are shifted by one here: bms1 reads the bms fields and bms2 reads the bms1 fields.
// latestVersion relies on this for type 3, where the boards are counted from one.
std::string ZVFirmwareCheckModel::bms1Version_latest() const { return versionText(bms_version); }
std::string ZVFirmwareCheckModel::bms2Version_latest() const { return versionText(bms1_version); }

std::string ZVFirmwareCheckModel::ctrlVersion_cur() {
  const int word = wordOf(0x1A);
  return NSString::stringWithFormat("%d.%d.%d", (word >> 8) & 0xF, (word >> 4) & 0xF, word & 0xF);
}
std::string ZVFirmwareCheckModel::dashboardVersion_cur() { return versionText(wordOf(0x68)); }
std::string ZVFirmwareCheckModel::driverVersion_cur() { return versionText(wordOf(0x66)); }
std::string ZVFirmwareCheckModel::ahrsVersion_cur() { return versionText(wordOf(0x67)); }
// The Bluetooth module reports in the dashboard's word on the lines where it takes images.
std::string ZVFirmwareCheckModel::bleVersion_cur() { return versionText(wordOf(0x68)); }
// Word 0x67 is read under three names and 0x66 under two, so the text means something only for the
// board the connected line has there. currentVersion picks the battery name by line.
std::string ZVFirmwareCheckModel::bmsVersion_cur() { return versionText(wordOf(0x67)); }
std::string ZVFirmwareCheckModel::bms1Version_cur() { return versionText(wordOf(0x66)); }
std::string ZVFirmwareCheckModel::bms2Version_cur() { return versionText(wordOf(0x67)); }

// ---- the plan ----------------------------------------------------------------

bool ZVFirmwareCheckModel::isUpdating(int channel) const {
  const Image image = imageOf(channel);
  if (!(firmMask & (1 << channel))) return false;
  const auto board = fw::boardOf(static_cast<int>(gRobotType.load()), channel);
  if (!board) return false;
  // Compares the same twelve bits that versionText shows. A word of 0 counts as no version
  // reported, and that board is left out.
  const int current = wordOf(board->versionRegister) & 0xFFF;
  return current != 0 && current != (image.version & 0xFFF);
}

// The order comes from the line's board table, and the boards are checked and programmed in that
// order.
std::vector<int> ZVFirmwareCheckModel::plannedChannels() const {
  std::vector<int> out;
  for (const auto& board : fw::boardsOfLine(static_cast<int>(gRobotType.load()))) {
    if (isUpdating(board.channel)) out.push_back(board.channel);
  }
  return out;
}

// Refreshes the flags and the count from a new plan, so they are only as recent as the last call.
bool ZVFirmwareCheckModel::isNeedToUpdate() {
  const auto planned = plannedChannels();
  auto has = [&](int channel) { return std::find(planned.begin(), planned.end(), channel) != planned.end(); };
  const bool tessar = gRobotType.load() == 3;
  updateCtrl = has(fw::kCtrl);
  updateBle = has(fw::kBle);
  updateAhrs = has(fw::kAhrs);
  updateDriver = has(fw::kDriv);
  updateDashbord = has(fw::kDash);
  // On type 3 the two battery channels set updateBms1 and updateBms2; on other lines the first one
  // sets updateBms.
  updateBms = !tessar && has(fw::kBms);
  updateBms1 = tessar && has(fw::kBms);
  updateBms2 = tessar && has(fw::kBms1);
  firmwareCount = static_cast<int32_t>(planned.size());
  return firmwareCount > 0;
}

// ---- image check ---------------------------------------------------------------

int32_t ZVFirmwareCheckModel::binLength(const std::string& bin) {
  // Capped so that a huge size cannot turn negative in the conversion.
  return static_cast<int32_t>(std::min<size_t>(bin.size(), INT32_MAX));
}

// Copies the smaller of len and the image size, so the buffer needs room for that many bytes.
// Anything after them is left as it was.
void ZVFirmwareCheckModel::getBytes(uint8_t* buffer, const std::string& bin, uint64_t len) {
  if (!buffer) return;
  std::copy_n(bin.data(), std::min<uint64_t>(len, bin.size()), buffer);
}

// Writes two digits a byte and a closing zero, so toHex needs 2 * len + 1 characters: 33 for the
// 16 bytes logged below. Null bytes give an empty text.
void ZVFirmwareCheckModel::str(const char* bytes, char* toHex, int len) {
  static const char digits[] = "0123456789ABCDEF";
  if (!toHex) return;
  int at = 0;
  for (int i = 0; bytes && i < len; ++i) {
    toHex[at++] = digits[(static_cast<unsigned char>(bytes[i]) >> 4) & 0xF];
    toHex[at++] = digits[static_cast<unsigned char>(bytes[i]) & 0xF];
  }
  toHex[at] = '\0';
}

bool ZVFirmwareCheckModel::checkCodeWithChannel(int channel, const std::string& bin, int verify) const {
  const int32_t length = binLength(bin);
  // Empty and oversized images fail before a buffer is allocated.
  if (length <= 0 || static_cast<size_t>(length) > fw::kMaxImageBytes) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  getBytes(bytes.data(), bin, static_cast<uint64_t>(length));
  if (fw::checkCode(channel, bytes.data(), bytes.size()) == verify) return true;
  char start[33];
  str(reinterpret_cast<const char*>(bytes.data()), start, std::min(length, 16));
  ZVLog("固件校验失败 %s: %d bytes, starting %s", fw::keyOfChannel(channel), length, start);
  return false;
}

// Stops at the first bad image and gives back the lock, so a failed check does not leave the
// vehicle locked. The success block runs directly on the caller's thread, while the failure block
// is posted to the main queue. An empty plan counts as success.
void ZVFirmwareCheckModel::checkBinSuccess(std::function<void()> success, FailureBlock failure) {
  isNeedToUpdate();
  for (int channel : plannedChannels()) {
    const Image image = imageOf(channel);
    if (!checkCodeWithChannel(channel, *image.bin, image.verify)) {
      const std::string text = failureText(channel);
      if (failure) onMain([failure, text] { failure(text); });
      releaseAndUnlock();
      return;
    }
  }
  if (success) success();
}

// ---- the update ----------------------------------------------------------------

int ZVFirmwareCheckModel::userID(int channel) {
  const auto board = fw::boardOf(static_cast<int>(gRobotType.load()), channel);
  return board ? board->boardId : -1;
}

int ZVFirmwareCheckModel::ctrlChannel() { return fw::kCtrl; }

std::string ZVFirmwareCheckModel::failureText(int channel) {
  const std::string one = NSLocalizedString("UpdateErrorOne");
  switch (channel) {
    case fw::kCtrl: return NSLocalizedString("UpdateErrorCtrl");
    case fw::kAhrs: return NSLocalizedString("UpdateErrorAHRS");
    case fw::kDriv: return NSLocalizedString("UpdateErrorDrive");
    case fw::kBms:
    case fw::kBms1: return NSString::stringWithFormat("BMS%@", one.c_str());
    case fw::kBle: return NSString::stringWithFormat("BLE%@", one.c_str());
    default: {
      // Alone, the text that follows a board's name starts the sentence.
      std::string alone = one.substr(std::min(one.find_first_not_of(' '), one.size()));
      // Raises plain a to z only, so text in other scripts stays as it is. The min above covers a
      // text of nothing but spaces, where the search finds no position.
      if (!alone.empty() && alone[0] >= 'a' && alone[0] <= 'z') alone[0] = static_cast<char>(alone[0] - 'a' + 'A');
      return alone;
    }
  }
}

std::string ZVFirmwareCheckModel::boardNameKey(int channel) {
  const bool tessar = gRobotType.load() == 3;
  switch (channel) {
    case fw::kCtrl: return "UpdateBoardCtrl";
    case fw::kBle: return "UpdateBoardBle";
    case fw::kAhrs: return "UpdateBoardAhrs";
    case fw::kDriv: return "UpdateBoardDriv";
    case fw::kDash: return "UpdateBoardDash";
    case fw::kBms: return tessar ? "UpdateBoardBms1" : "UpdateBoardBms";
    default: return "UpdateBoardBms2";
  }
}

std::string ZVFirmwareCheckModel::currentVersion(int channel) {
  const bool tessar = gRobotType.load() == 3;
  switch (channel) {
    case fw::kCtrl: return ctrlVersion_cur();
    case fw::kBle: return bleVersion_cur();
    case fw::kAhrs: return ahrsVersion_cur();
    case fw::kDriv: return driverVersion_cur();
    case fw::kDash: return dashboardVersion_cur();
    case fw::kBms: return tessar ? bms1Version_cur() : bmsVersion_cur();
    default: return bms2Version_cur();
  }
}

std::string ZVFirmwareCheckModel::latestVersion(int channel) const {
  const bool tessar = gRobotType.load() == 3;
  switch (channel) {
    case fw::kCtrl: return ctrlVersion_latest();
    case fw::kBle: return bleVersion_latest();
    case fw::kAhrs: return ahrsVersion_latest();
    case fw::kDriv: return driverVersion_latest();
    case fw::kDash: return dashboardVersion_latest();
    case fw::kBms: return tessar ? bms1Version_latest() : bmsVersion_latest();
    default: return bms2Version_latest();
  }
}

// Step 0 prepares, steps 1 to 7 stand for channels 0 to 6, and 8 finishes. Step 6 therefore names
// channel 5 with its current and its new version.
std::string ZVFirmwareCheckModel::updateStr(int step) const {
  if (step <= 0) return NSLocalizedString("UpdateStepPrepare");
  if (step >= 8) return NSLocalizedString("UpdateStepFinish");
  const int channel = step - 1;
  return NSString::stringWithFormat(NSLocalizedString("UpdateStepBoard"),
                                    NSLocalizedString(boardNameKey(channel)).c_str(), currentVersion(channel).c_str(),
                                    latestVersion(channel).c_str());
}

std::string ZVFirmwareCheckModel::updatedVersions(bool latest) const {
  std::string out;
  // before_ holds the words recorded when the update began, so the old versions can still be
  // listed after the boards report new ones. It is empty until an update has run.
  for (const auto& [channel, word] : before_) {
    if (!out.empty()) out += ", ";
    out += std::string(fw::keyOfChannel(channel)) + " " + versionText(latest ? imageOf(channel).version : word);
  }
  return out;
}

// Keeps silence apart from refusal: a timeout returns false with error false, and an error answer
// returns true with error true. Callers that need no detail may pass null.
bool ZVFirmwareCheckModel::answered(long long waitMs, bool* error) {
  auto manager = link();
  const bool heard = manager->isIAPResponseDuring(waitMs);
  if (error) *error = heard && manager->isIAPresultError();
  return heard;
}

bool ZVFirmwareCheckModel::isIAPStart(int channel) {
  const int id = userID(channel);
  const Image image = imageOf(channel);
  const uint32_t length = static_cast<uint32_t>(binLength(*image.bin));
  const uint32_t code = static_cast<uint32_t>(image.verify);
  const uint16_t block = fw::kBlockSize;
  // Low byte first: four bytes of length, four of check code, two of block size. A length of
  // 0x00012345 goes out as 45 23 01 00.
  const char data[10] = {char(length), char(length >> 8), char(length >> 16), char(length >> 24),
                         char(code),   char(code >> 8),   char(code >> 16),   char(code >> 24),
                         char(block),  char(block >> 8)};
  // Only silence earns the second try; any answer, refusal included, ends the loop.
  for (int attempt = 0; attempt < 2 && !cancelled_; ++attempt) {
    // Cleared before sending, so that an answer left from an earlier command is not taken for this
    // one. Clearing after the send could wipe a quick reply.
    link()->clearIAPSig();
    link()->PushFrameWith(static_cast<unsigned char>(id), sizeof data, fw::kOpen, static_cast<unsigned char>(channel),
                          data);
    bool error = false;
    if (answered(kOpenWait, &error)) return !error;
  }
  return false;
}

// Sends one block as a run of frames and then waits for a single answer to the whole block. The
// frame number starts from 0 in each block, so a repeated block goes out exactly as before.
bool ZVFirmwareCheckModel::isIAPResultOK(int channel, uint64_t dataLen, int index, uint64_t pos) {
  const int id = userID(channel);
  const std::string& bin = *imageOf(channel).bin;
  const uint64_t end = std::min<uint64_t>({pos + dataLen, bin.size()});
  // Nothing is left to send at this position, so no answer could be expected.
  if (pos >= end) return false;
  link()->clearIAPSig();
  char frame[2 + fw::kFrameImageBytes];
  // Each frame repeats the block index, low byte first, ahead of its image bytes: block 300
  // (0x12C) starts with 2C 01.
  frame[0] = static_cast<char>(index & 0xFF);
  frame[1] = static_cast<char>((index >> 8) & 0xFF);
  unsigned char number = 0;
  for (uint64_t at = pos; at < end; at += fw::kFrameImageBytes, ++number) {
    // The last frame may be shorter; its size field counts the image bytes plus the two index
    // bytes.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(fw::kFrameImageBytes, end - at));
    std::copy_n(bin.data() + at, n, frame + 2);
    link()->PushFrameWith(static_cast<unsigned char>(id), static_cast<unsigned char>(n + 2), fw::kBlock, number, frame);
  }
  bool error = false;
  return answered(kBlockWait, &error) && !error;
}

// Sends the catalogue's code once the blocks are through. Silence and an error answer both count
// as failure, and there is no second try.
bool ZVFirmwareCheckModel::isIAPCRCOK(int channel) {
  const int id = userID(channel);
  const uint32_t code = static_cast<uint32_t>(imageOf(channel).verify);
  const char data[4] = {char(code), char(code >> 8), char(code >> 16), char(code >> 24)};
  link()->clearIAPSig();
  link()->PushFrameWith(static_cast<unsigned char>(id), sizeof data, fw::kVerify, static_cast<unsigned char>(channel),
                        data);
  bool error = false;
  return answered(kVerifyWait, &error) && !error;
}

// Opens the board, sends the blocks in order, asks for the check and restarts the board. Once the
// board has been opened, every way out passes through the restart, a cancel or a lost link
// included.
bool ZVFirmwareCheckModel::IAP_UpdateBin(int channel) {
  const int id = userID(channel);
  if (id < 0 || cancelled_) return false;
  const std::string& bin = *imageOf(channel).bin;
  if (!isIAPStart(channel)) {
    ZVLog("固件升级 %s: no start", fw::keyOfChannel(channel));
    return false;
  }
  bool ok = true;
  for (uint64_t pos = 0, index = 0; ok && pos < bin.size(); pos += fw::kBlockSize, ++index) {
    // The last block carries whatever remains of the image.
    const uint64_t length = std::min<uint64_t>(fw::kBlockSize, bin.size() - pos);
    ok = false;
    for (int attempt = 0; attempt < kBlockTries && !ok; ++attempt) {
      // Leaves ok false, so the outer loop ends too and the code goes on to the restart.
      if (cancelled_ || !link()->isConnect()) break;
      ok = isIAPResultOK(channel, length, static_cast<int>(index), pos);
      // A board that answers with an error has said no: no second try.
      if (!ok && link()->bIAPAnswer()) break;
    }
    if (ok) {
      // Counted after the board has accepted the block, so a repeated block is not counted twice.
      doneBytes_ += length;
      // Stops at 0.99, because 1 is set after the new versions have been read back.
      fPrg2 = totalBytes_ ? std::min(0.99f, static_cast<float>(doneBytes_) / static_cast<float>(totalBytes_)) : 0.f;
    } else {
      ZVLog("固件升级 %s: block %llu failed", fw::keyOfChannel(channel), static_cast<unsigned long long>(index));
    }
  }
  if (ok && !cancelled_) ok = isIAPCRCOK(channel);
  // The board starts again: with the new image when it passed its check,
  // else with what it ran before.
  link()->clearIAPSig();
  link()->restartFirmwareCmd(static_cast<unsigned char>(id));
  // Waits only if the answer has not come in already.
  if (!link()->bIAPAnswer()) answered(kRestartWait, nullptr);
  if (!ok || cancelled_) {
    ZVLog("固件升级 %s: stopped, board restarted", fw::keyOfChannel(channel));
    return false;
  }
  // The restart must have been answered without an error; silence here fails the board even though
  // its image passed the check.
  return link()->bIAPAnswer() && !link()->isIAPresultError();
}

// Asks again in every round, then sleeps so the answers can reach the mirror before it is read.
// Four bytes cover words 39 and 40, and both speeds must be 0 while the vehicle is locked.
bool ZVFirmwareCheckModel::vehicleReady() {
  for (int round = 0; round < kReadyRounds && !cancelled_; ++round) {
    ZVRobotAdaptor::robotSendReadCmd(kStatusRegister, 2);
    ZVRobotAdaptor::robotSendReadCmd(kLeftSpeed, 4);
    NSThread::sleepForTimeInterval(kPollStep);
    if (ZVRobotAdaptor::isLock() && wordOf(kLeftSpeed) == 0 && wordOf(kLeftSpeed + 1) == 0) return true;
  }
  return false;
}

bool ZVFirmwareCheckModel::readBackVersions(const std::vector<int>& channels) {
  const int line = static_cast<int>(gRobotType.load());
  for (int round = 0; round < kReadBackRounds && !cancelled_; ++round) {
    ZVRobotAdaptor::robotSendReadCmd(0x1A, 2);
    // Six bytes cover words 0x66 to 0x68, so with 0x1A each round refreshes all the version words
    // used in this model.
    ZVRobotAdaptor::robotSendReadCmd(0x66, 6);
    NSThread::sleepForTimeInterval(kPollStep);
    bool all = true;
    for (int channel : channels) {
      const auto board = fw::boardOf(line, channel);
      // One missing or differing board is enough for another round. An empty list passes in the
      // first one.
      all = all && board && (wordOf(board->versionRegister) & 0xFFF) == (imageOf(channel).version & 0xFFF);
    }
    if (all) return true;
  }
  return false;
}

void ZVFirmwareCheckModel::updateFirmwareProgressBlock(TextBlock progress, TextBlock success, FailureBlock failure) {
  // A second call during an update returns at once, and none of its blocks is called.
  if (running_.exchange(true)) return;
  cancelled_ = false;
  auto report = [](const TextBlock& block, const std::string& text) {
    if (block) onMain([block, text] { block(text); });
  };
  // The update has ended and the lock is given back before the failure is posted. A cancelled
  // update posts nothing, and an empty text means that no particular board is to blame.
  auto fail = [&](std::optional<std::string> text) {
    finishUpdate();
    if (failure && !cancelled_) onMain([failure, text] { failure(text); });
  };

  // Taken once and kept: a board that already shows its new version would drop out of a later plan
  // and escape the read-back.
  const auto channels = plannedChannels();
  before_.clear();
  totalBytes_ = doneBytes_ = 0;
  for (int channel : channels) {
    // Recorded before any transfer, as the register shows the new version afterwards.
    before_.push_back({channel, wordOf(fw::boardOf(static_cast<int>(gRobotType.load()), channel)->versionRegister)});
    totalBytes_ += imageOf(channel).bin->size();
  }
  fPrg2 = 0;
  programmed_ = 0;
  report(progress, updateStr(0));
  // Nothing has been sent to a board's update channel yet, so leaving here changes no firmware.
  if (!link()->isConnect() || !vehicleReady()) {
    fail(std::nullopt);
    return;
  }
  for (int channel : channels) {
    if (cancelled_) break;
    report(progress, updateStr(channel + 1));
    // The first failure ends the update. Boards finished earlier keep their new image and their
    // bit in programmed_.
    if (!IAP_UpdateBin(channel)) {
      fail(failureText(channel));
      return;
    }
    programmed_ |= 1 << channel;
    if (channel == fw::kBms || channel == fw::kBms1) report(progress, NSLocalizedString("update_tip_updating_bms_success"));
  }
  // Catches a cancel noticed between boards; one noticed during a transfer makes IAP_UpdateBin
  // return false instead.
  if (cancelled_) {
    fail(std::nullopt);
    return;
  }
  report(progress, updateStr(8));
  if (!readBackVersions(channels)) {
    // The first board that does not show its new version is the one that failed.
    const int line = static_cast<int>(gRobotType.load());
    // Used when no board differs any more, for instance because the last answer came in just after
    // the time ran out.
    int failed = channels.empty() ? fw::kCtrl : channels.front();
    for (int channel : channels) {
      const auto board = fw::boardOf(line, channel);
      if ((wordOf(board->versionRegister) & 0xFFF) != (imageOf(channel).version & 0xFFF)) {
        failed = channel;
        break;
      }
    }
    fail(failureText(failed));
    return;
  }
  fPrg2 = 1;
  finishUpdate();
  // A plan that includes the controller gets its own success text.
  const bool whole = std::find(channels.begin(), channels.end(), fw::kCtrl) != channels.end();
  report(success, NSLocalizedString(whole ? "ZelvaneUpdateSuccess" : "s_updateSuccess"));
}

// running_ must be cleared first, or releaseAndUnlock would take the call for a cancel and leave
// the vehicle locked.
void ZVFirmwareCheckModel::finishUpdate() {
  running_ = false;
  releaseAndUnlock();
}

// Takes on the duty to unlock. With sendLock false no command goes out, but the later release will
// still unlock the vehicle.
void ZVFirmwareCheckModel::lockForUpdate(bool sendLock) {
  lockHeld_ = true;
  if (sendLock) ZVRobotAdaptor::lock();
}

void ZVFirmwareCheckModel::releaseAndUnlock() {
  if (running_) {
    cancelled_ = true;  // the update unlocks once it has stopped
    return;
  }
  // The exchange lets one caller through, so repeated releases send a single unlock, and without a
  // held lock nothing is sent.
  if (!lockHeld_.exchange(false)) return;
  // An unlock that fails is noted under the vehicle's serial number, so the debt stays tied to
  // this vehicle and not to the next one connected.
  if (!ZVRobotAdaptor::unlock()) ZVFirmwareUnlockDebt::owe(ZVRobotAdaptor::robotSerialNumber());
}
