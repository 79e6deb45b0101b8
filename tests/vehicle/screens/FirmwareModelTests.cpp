// The firmware catalogue model: version texts, the parse of the server's
// reply, which boards an update takes, and the image check.
#include <gtest/gtest.h>

#include <string>

#include "api/ZVBSSDK.h"
#include "platform/foundation/NSBundle.h"
#include "platform/kits/CheckCodeKit.h"
#include "sim/server/FirmwareCatalogue.h"
#include "vehicle/link/FirmwareBoards.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/screens/ZVFirmwareCheckModel.h"

using nlohmann::json;
namespace fw = zv::firmware;

namespace {

// Wraps board entries as the server sends them: the outer fields are plain JSON, while data holds
// the entries in check-coded form, so initWithDic has to decode that field before it finds a
// board.
json envelope(const json& entries, int isTest = 0) {
  return {{"code", "01"}, {"desc", "ok"}, {"is_test", isTest}, {"data", ZVBSSDK::checkCode(entries)}};
}

}  // namespace

TEST(FirmwareModel, VersionWordsReadAsThreeFields) {
  // A version word carries three four-bit fields in its low twelve bits, each printed in decimal:
  // 0x0123 gives 1.2.3 and 0x0FFF gives 15.15.15. The 0xF123 case turns negative as int16_t and
  // must still read 1.2.3, so the top four bits and the sign extension may not leak into the text.
  const std::pair<int, const char*> cases[] = {
      {0, "0.0.0"}, {0x0123, "1.2.3"}, {static_cast<int16_t>(0xF123), "1.2.3"}, {0x0FFF, "15.15.15"}, {0x0105, "1.0.5"}};
  for (const auto& [word, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ZVFirmwareCheckModel::versionText(word), text);
    // Registers are 16 bits wide, so the word goes through the mirror as int16_t and must come
    // back with the same text.
    ZVCmdMap.set(0x1A, static_cast<int16_t>(word));
    EXPECT_EQ(ZVFirmwareCheckModel::ctrlVersion_cur(), text);
    ZVFirmwareCheckModel model;
    model.ctrl_version = word;
    EXPECT_EQ(model.ctrlVersion_latest(), text);
  }
}

TEST(FirmwareModel, CurrentAndLatestVersionsNameTheirBoards) {
  // Several boards share a version register, and the line decides which one is meant. Three
  // different values make a getter that reads the wrong register show up.
  ZVCmdMap.set(0x66, 0x0112);
  ZVCmdMap.set(0x67, 0x0105);
  ZVCmdMap.set(0x68, 0x0101);
  EXPECT_EQ(ZVFirmwareCheckModel::driverVersion_cur(), "1.1.2");
  EXPECT_EQ(ZVFirmwareCheckModel::bms1Version_cur(), "1.1.2");  // the Tessar's first battery: 0x66
  EXPECT_EQ(ZVFirmwareCheckModel::ahrsVersion_cur(), "1.0.5");
  EXPECT_EQ(ZVFirmwareCheckModel::bmsVersion_cur(), "1.0.5");   // one battery: 0x67
  EXPECT_EQ(ZVFirmwareCheckModel::bms2Version_cur(), "1.0.5");  // the Tessar's second battery: 0x67
  EXPECT_EQ(ZVFirmwareCheckModel::dashboardVersion_cur(), "1.0.1");
  EXPECT_EQ(ZVFirmwareCheckModel::bleVersion_cur(), "1.0.1");

  ZVFirmwareCheckModel model;
  model.bms_version = 0x0113;
  model.bms1_version = 0x0106;
  EXPECT_EQ(model.bmsVersion_latest(), "1.1.3");
  EXPECT_EQ(model.bms1Version_latest(), "1.1.3");  // bms1Version_latest formats bms_version
  EXPECT_EQ(model.bms2Version_latest(), "1.0.6");  // bms2Version_latest formats bms1_version
}

TEST(FirmwareModel, TheReplyFillsTheFieldsOfEachBoardItNames) {
  // The line break and the two multi-byte characters must survive both the JSON and the check
  // coding unchanged. The bms1 version comes as the decimal string "262", which is 0x0106, while
  // ctrl sends a number; both forms have to parse.
  const std::string image = "ZVFW 3 bms1 0106\n固件";
  auto model = ZVFirmwareCheckModel::initWithDic(envelope(
      json::array({{{"key", "ctrl"}, {"ctrl_version", 0x0144}},
                   {{"key", "bms1"}, {"bms1_version", "262"}, {"bms1", image}, {"bms1_verify", 4000000000u}},
                   {{"key", "zzz"}, {"zzz_version", 1}},
                   "not an entry"}),
      1));
  EXPECT_EQ(model->code, 1);
  EXPECT_TRUE(model->isTestDevice);
  EXPECT_TRUE(model->check_ctrl);
  EXPECT_TRUE(model->check_bms1);
  EXPECT_FALSE(model->check_bms);
  EXPECT_EQ(model->ctrl_version, 0x0144);
  EXPECT_EQ(model->bms1_version, 0x0106);
  EXPECT_EQ(model->bms1, image);
  // 4000000000 is above the int32_t maximum and wraps to -294967296, so the two sides have to be
  // compared as the same 32 bits.
  EXPECT_EQ(model->bms1_verify, static_cast<int32_t>(4000000000u));  // sent unsigned, held as 32 bits
  EXPECT_EQ(model->firmMask, (1 << fw::kCtrl) | (1 << fw::kBms1));
  EXPECT_EQ(model->firmwareKeys, (std::vector<std::string>{"ctrl", "bms1"}));
  // The raw list keeps the unknown key and the entry that is no object; the mask and the key list
  // leave both out.
  EXPECT_EQ(model->data.size(), 4u);

  EXPECT_EQ(ZVFirmwareCheckModel::maskFromKey("dash"), 1 << fw::kDash);
  EXPECT_EQ(ZVFirmwareCheckModel::maskFromKey("nope"), 0);
  EXPECT_EQ(ZVFirmwareCheckModel::versionKeyFromMask(1 << fw::kDriv), "driv_version");
  EXPECT_EQ(ZVFirmwareCheckModel::binKeyFromMask(1 << fw::kDriv), "driv");
  EXPECT_EQ(ZVFirmwareCheckModel::verifyKeyFromMask(1 << fw::kDriv), "driv_verify");
  // The value 3 has two bits set, so it names no single board and gives an empty key.
  EXPECT_EQ(ZVFirmwareCheckModel::versionKeyFromMask(3), "");
}

TEST(FirmwareModel, RepliesThatAreNoCatalogueGiveAnEmptyOne) {
  // The replies go wrong one layer further in each time: no object at all, no data field, data
  // that does not decode, data that decodes to an object instead of a list, and data of the wrong
  // type beside a textual is_test. Callers still get a model, with an empty mask.
  const json replies[] = {nullptr,
                          json::array(),
                          {{"code", "01"}},
                          {{"code", "01"}, {"data", "not check-coded"}},
                          {{"code", "01"}, {"data", ZVBSSDK::checkCode({{"an", "object"}})}},
                          {{"code", "01"}, {"data", 17}, {"is_test", "yes"}}};
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.dump());
    auto model = ZVFirmwareCheckModel::initWithDic(reply);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->firmMask, 0);
    EXPECT_FALSE(model->isTestDevice);
    EXPECT_FALSE(model->isNeedToUpdate());
  }
}

TEST(FirmwareModel, AnUpdateTakesTheLinesBoardsWhoseVersionsDiffer) {
  ZVCmdMap.set(0x1A, 0x0143);
  ZVCmdMap.set(0x66, 0x0112);
  ZVCmdMap.set(0x67, 0x0105);
  ZVCmdMap.set(0x68, 0);  // not read
  auto model = ZVFirmwareCheckModel::initWithDic(
      envelope(json::array({{{"key", "ctrl"}, {"ctrl_version", 0x0144}},
                            {{"key", "bms"}, {"bms_version", 0x1112}},  // bits 12-15 ignored: the same
                            {{"key", "bms1"}, {"bms1_version", 0x0104}},  // older: back to official
                            {{"key", "dash"}, {"dash_version", 0x0102}},  // no version read
                            {{"key", "driv"}, {"driv_version", 0x0120}}})));  // not a Tessar board
  struct Case {
    int line;
    bool need;
    std::vector<bool> flags;  // ctrl, bms, bms1, bms2, dash, driver
  };
  const Case cases[] = {
      {3, true, {true, false, false, true, false, false}},
      {2, true, {true, true, false, false, false, true}},
      {0, true, {true, false, false, false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    gRobotType = c.line;
    EXPECT_EQ(model->isNeedToUpdate(), c.need);
    EXPECT_EQ((std::vector<bool>{model->updateCtrl, model->updateBms, model->updateBms1, model->updateBms2,
                                 model->updateDashbord, model->updateDriver}),
              c.flags);
    EXPECT_EQ(model->firmwareCount, static_cast<int>(std::count(c.flags.begin(), c.flags.end(), true)));
  }
  ZVCmdMap.set(0x1A, 0x0144);
  gRobotType = 3;
  ZVCmdMap.set(0x67, 0x0104);
  EXPECT_FALSE(model->isNeedToUpdate());
}

TEST(FirmwareModel, ImagesAreCheckedOverAllTheirUtf8Bytes) {
  ZVFirmwareCheckModel model;
  const std::string image = zv::sim::FirmwareCatalogue::imageText(2, fw::kBms, 0x0106, 5000);
  const int32_t code = fw::checkCode(fw::kBms, image);
  // The length counts UTF-8 bytes, not characters, and matches the size asked of imageText.
  EXPECT_EQ(ZVFirmwareCheckModel::binLength(image), 5000);
  EXPECT_TRUE(model.checkCodeWithChannel(fw::kBms, image, code));
  EXPECT_FALSE(model.checkCodeWithChannel(fw::kDash, image, code)) << "the code binds the board";
  EXPECT_FALSE(model.checkCodeWithChannel(fw::kBms, image, code + 1));
  std::string changedTail = image;
  changedTail.back() = '!';
  EXPECT_FALSE(model.checkCodeWithChannel(fw::kBms, changedTail, code)) << "the last byte counts";
  // An empty image is refused even with the code that matches it, so a board whose download is
  // missing cannot pass.
  EXPECT_FALSE(model.checkCodeWithChannel(fw::kBms, "", fw::checkCode(fw::kBms, "")));

  uint8_t bytes[8] = {};
  // The two characters take three bytes each, so the text ends before the eight bytes asked for.
  ZVFirmwareCheckModel::getBytes(bytes, "固件", 8);  // six bytes, no more are read
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 6), "固件");
  // Three bytes become six upper-case digits and a terminator. The bytes above 0x7F must not be
  // sign-extended into longer text.
  char hex[9];
  ZVFirmwareCheckModel::str("\x01\xAB\xff", hex, 3);
  EXPECT_STREQ(hex, "01ABFF");
}

TEST(FirmwareModel, FailureTextsNameTheBoard) {
  const std::string one = NSLocalizedString("UpdateErrorOne");
  EXPECT_EQ(ZVFirmwareCheckModel::failureText(fw::kCtrl), NSLocalizedString("UpdateErrorCtrl"));
  EXPECT_EQ(ZVFirmwareCheckModel::failureText(fw::kAhrs), NSLocalizedString("UpdateErrorAHRS"));
  EXPECT_EQ(ZVFirmwareCheckModel::failureText(fw::kDriv), NSLocalizedString("UpdateErrorDrive"));
  EXPECT_EQ(ZVFirmwareCheckModel::failureText(fw::kBms), "BMS" + one);
  EXPECT_EQ(ZVFirmwareCheckModel::failureText(fw::kBms1), "BMS" + one);
  EXPECT_EQ(ZVFirmwareCheckModel::failureText(fw::kBle), "BLE" + one);
  // With no board name in front, the sentence has to stand by itself: no leading space and no
  // lower-case first letter.
  const std::string alone = ZVFirmwareCheckModel::failureText(fw::kDash);
  ASSERT_FALSE(alone.empty());
  EXPECT_NE(alone[0], ' ');
  EXPECT_FALSE(alone[0] >= 'a' && alone[0] <= 'z');
}
