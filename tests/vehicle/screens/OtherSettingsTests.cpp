// The other-settings page against the simulated vehicles and the stand-in
// server: reboot and shutdown, the pairing code and name, the options and
// the mileage sync.
#include <gtest/gtest.h>

#include "api/ZVHttpManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/security/Keychain.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UISwitch.h"
#include "sim/vehicle/SimulatedRider.h"
#include "sim/vehicle/VehicleSettings.h"
#include "tests/vehicle/screens/VehiclePagesTestSupport.h"
#include "ui/ZVProgressHUD.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/screens/ZVInputVC.h"
#include "vehicle/screens/ZVOtherSettingsVC.h"

using Row = ZVOtherSettingsVC::Row;
using zv::sim::VehicleSettings;
using zv::test::L;

namespace {

// Shared steps for the page tests: open the page, find a row by its kind, open the form behind it,
// type and save. A test connects a vehicle first and then calls openOther, and after a new
// connection it opens a fresh page instead of using the old one.
class OtherSettings : public zv::test::SettingsScreenTest {
 public:
  // A wrong page type is recorded with EXPECT because gtest's ASSERT macros return without a value
  // and so can't be used in a function that returns one.
  std::shared_ptr<ZVOtherSettingsVC> openOther() {
    auto page = std::dynamic_pointer_cast<ZVOtherSettingsVC>(ZVScreenMakers::make(ZVScreenKind::OtherSettings));
    EXPECT_TRUE(page);
    return open(page);
  }
  // Until the older request layer has nothing running.
  void settle() {
    ASSERT_TRUE(zv::test::waitFor([] { return ZVHttpManager::manager()->operationQueue()->operationCount() == 0; }));
  }
  // Looks the position up in the page's own list, so no test depends on a fixed row number. A
  // missing row fails the test but still returns 0, so the caller carries on with the first row.
  int64_t rowOf(const std::shared_ptr<ZVOtherSettingsVC>& page, Row row) {
    const auto& rows = page->rows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i] == row) return static_cast<int64_t>(i);
    }
    ADD_FAILURE() << "no such row";
    return 0;
  }
  void tapRowOf(const std::shared_ptr<ZVOtherSettingsVC>& page, Row row) {
    tapRow(page->tableView(), NSIndexPath::indexPathForRow(rowOf(page, row), 0));
  }
  // Taps the row and waits for the value input form it opens.
  std::shared_ptr<ZVInputVC> openForm(const std::shared_ptr<ZVOtherSettingsVC>& page, Row row) {
    tapRowOf(page, row);
    Clock::advance(1.2);  // the page's half-second step, then the push
    // The cast gives null when something other than an input form is on top, so callers assert the
    // result before using it.
    return std::dynamic_pointer_cast<ZVInputVC>(nav()->topViewController());
  }
  // Types into the form's field key by key (what the field refuses stays out) and taps Save.
  void typeAndSave(const std::shared_ptr<ZVInputVC>& form, const std::string& text) {
    auto field = form->textField();
    if (!field->isFirstResponder()) tap(field);  // the finger goes back to the field
    ASSERT_TRUE(field->isFirstResponder());
    while (!field->text().empty()) field->deleteBackward();
    // Goes byte by byte, so the text has to be plain ASCII; a multi-byte character would be split.
    // Single keys also let the field refuse one and keep the rest: "12a45" ends up as "1245".
    for (char c : text) field->insertText(std::string(1, c));
    tap(form->btnSave());
    Clock::advance(0.1);
  }
  // A vehicle standing still with nobody on it.
  void standStill() {
    vehicle->setRiding(false);
    Clock::advance(1.1);
  }
};

// Both commands go through three situations: wheels turning, standing still, and no answer. No
// case accepts a real reboot or shutdown question, so both write lists must stay empty to the end.
TEST_F(OtherSettings, RebootAndShutdownAreGuardedByAFreshStateWord) {
  connectVehicle(0);
  auto page = openOther();
  struct Case {
    Row row;
    bool riding;  // wheels turning: state word 2
    bool silent;
    const char* alert;  // "" none
    const char* hud;
  };
  // In each case exactly one of alert and hud is filled in, and an empty alert selects the HUD
  // branch below.
  const Case cases[] = {
      {Row::reboot, true, false, "StandOffTips", ""},   {Row::shutdown, true, false, "StandOffTips", ""},
      {Row::reboot, false, false, "RebootTips", ""},    {Row::shutdown, false, false, "ShutDownTips", ""},
      {Row::reboot, false, true, "", "s_vehicleNoReply"}, {Row::shutdown, false, true, "", "s_vehicleNoReply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alert) + c.hud);
    vehicle->setRiding(c.riding);
    Clock::advance(1.1);
    // The state word a moment ago says "standing still"; only a fresh answer counts.
    ZVCmdMap.set(VehicleSettings::kRunState, 1);
    // The mirror now says 1 whatever the vehicle is doing. With the wheels turning the page must
    // still get 2 and show StandOffTips; with a silent vehicle it must report no reply and not
    // fall back on the planted 1.
    vehicle->setSilent(c.silent);
    tapRowOf(page, c.row);
    Clock::advance(0.6);
    if (*c.alert) {
      ASSERT_TRUE(topAlert());
      EXPECT_EQ(topAlert()->message(), L(c.alert));
      // The stand-off notice has nothing to carry out, so Sure is harmless there. The real
      // questions get Cancel, which must not write.
      answer(std::string(c.alert) == "StandOffTips" ? "Sure" : "Cancel");
    } else {
      EXPECT_FALSE(topAlert());
      EXPECT_EQ(hudText(), L(c.hud));
    }
    vehicle->setSilent(false);
    // Received frames are not cleared between cases, so a stray write in an earlier case would
    // still show up here.
    EXPECT_TRUE(writes(VehicleSettings::kReboot).empty());
    EXPECT_TRUE(writes(VehicleSettings::kShutdown).empty());
    Clock::advance(3);
  }
}

// The reboot drops the link, so the shutdown half connects again and opens a new page.
TEST_F(OtherSettings, RebootRestartsTheVehicleAndShutdownWritesTwiceSwitchesItOffAndLeavesTheSettings) {
  connectVehicle(0);
  standStill();
  auto page = openOther();
  shoot("other-keld");
  tapRowOf(page, Row::reboot);
  Clock::advance(0.6);
  answer("Sure");
  EXPECT_EQ(writes(VehicleSettings::kReboot), std::vector<int>{1});
  Clock::advance(0.5);
  EXPECT_EQ(vehicle->rebootCount(), 1);
  EXPECT_FALSE(vehicle->isConnected());
  Clock::advance(VehicleSettings::kRebootTime + 0.5);
  EXPECT_TRUE(vehicle->isPoweredOn());  // back and advertising
  EXPECT_TRUE(vehicle->isAdvertising());
  // Alerts are closed until none is left; one still showing would be taken for the shutdown
  // question further down.
  while (auto alert = topAlert()) {  // the lost link was told
    alert->tapButtonAtIndex(0);
    Clock::advance(0.3);
  }

  connect();
  standStill();
  page = openOther();
  vehicle->clearReceivedFrames();
  tapRowOf(page, Row::shutdown);
  Clock::advance(0.6);
  ASSERT_TRUE(topAlert()) << hudText();
  EXPECT_EQ(topAlert()->message(), L("ShutDownTips"));
  topAlert()->tapButtonAtIndex(1);
  // One write has arrived 0.25 s after the tap and two after 0.35 s, so the repeat falls between
  // the two checks.
  Clock::advance(0.25);
  EXPECT_EQ(writes(VehicleSettings::kShutdown), std::vector<int>{1});
  Clock::advance(0.1);
  EXPECT_EQ(writes(VehicleSettings::kShutdown), (std::vector<int>{1, 1}));
  Clock::advance(1.0);
  EXPECT_EQ(nav()->viewControllers().size(), 1u);  // back at the root
  // The command was written twice, yet the vehicle counts a single shutdown.
  EXPECT_EQ(vehicle->shutdownCount(), 1);
  EXPECT_FALSE(vehicle->isPoweredOn());
  EXPECT_FALSE(vehicle->isConnected());
  Clock::advance(10);
  EXPECT_FALSE(vehicle->isAdvertising());
}

// A new code forgets the remembered vehicle, and on the lines that ask for
// the code (2, 3) the stored one: the next connection asks for the new code.
TEST_F(OtherSettings, APairingCodeTypedInTheFormIsDoneOnlyWhenTheVehicleReadsItBackAndThePairingIsForgotten) {
  for (int line : {1, 2}) {
    SCOPED_TRACE(line);
    connectVehicle(line, 20 + line);
    const std::string key = ZVRobotAdaptor::pairCodeKey(ZVRobotAdaptor::robotSerialNumber());
    // Plants a code and, on the next line, makes sure a remembered vehicle exists. Without both,
    // the later checks that they are kept or forgotten would prove nothing.
    zv::Keychain::setString("123456", key);
    ASSERT_FALSE(NSUserDefaults::standardUserDefaults()->stringForKey("zv_ble_identifier").empty());
    auto page = openOther();
    auto form = openForm(page, Row::pairCode);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->type(), ZVInputKind::kTypePairCode);
    EXPECT_EQ(form->title(), L("s_blePairCode"));
    vehicle->clearReceivedFrames();

    // Letters never reach the field; five digits fail the check and the form stays with its reason.
    typeAndSave(form, "12a45");
    EXPECT_EQ(form->textField()->text(), "1245");
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), L("s_input_pairCode_rule"));
    answer("Sure");
    EXPECT_EQ(nav()->topViewController(), form);
    EXPECT_TRUE(writes(23).empty());

    typeAndSave(form, "654321");
    const std::string hud = awaitHud();
    Clock::advance(0.5);
    // Two characters go into each register, the first in the low byte. "65" is 0x36 then 0x35,
    // giving 0x3536; "43" gives 0x3334 and "21" gives 0x3132.
    EXPECT_EQ(writes(23), std::vector<int>{0x3536});
    EXPECT_EQ(writes(24), std::vector<int>{0x3334});
    EXPECT_EQ(writes(25), std::vector<int>{0x3132});
    EXPECT_EQ(vehicle->mainBoard().text(23, 6), "654321");
    EXPECT_EQ(zv::Keychain::stringForKey(key).has_value(), line == 1);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->stringForKey("zv_ble_identifier").empty());
    EXPECT_EQ(nav()->topViewController(), page);  // the form went
    EXPECT_EQ(hud, line == 1 ? "" : L("lModifyDone"));

    // The page itself never writes a code of the wrong length.
    vehicle->clearReceivedFrames();
    // Handing the value straight to the page bypasses the form's own length check, so this
    // exercises the page's check alone.
    page->reloadSelectedCellValue("12345");
    Clock::advance(0.5);
    EXPECT_TRUE(writes(23).empty());
    // The page is left and the link closed before the vehicle is removed, so the next pass starts
    // with its own vehicle and connection.
    back();
    manager->disconnectDevice();
    Clock::advance(0.5);
    vehicle->uninstall();
  }
}

TEST_F(OtherSettings, ANameTypedInTheFormIsWrittenAndReadBack) {
  connectVehicle(2);
  auto page = openOther();
  auto form = openForm(page, Row::bleName);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->type(), ZVInputKind::kTypeBLEName);
  typeAndSave(form, "   ");  // blank: refused with its reason
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->message(), L("s_input_bleName_rule"));
  answer("Sure");
  shoot("other-name-form");
  typeAndSave(form, "Evening Ride");
  EXPECT_EQ(awaitHud(), L("lModifyDone"));
  Clock::advance(0.5);
  EXPECT_EQ(nav()->topViewController(), page);
  // Reads a 20-byte field; the 12 characters of the name must come back with no padding after
  // them.
  EXPECT_EQ(vehicle->mainBoard().text(0xC0, 20), "Evening Ride");
  auto row = cell(page->tableView(), NSIndexPath::indexPathForRow(rowOf(page, Row::bleName), 0));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->detailTextLabel()->text(), "Evening Ride");
}

TEST_F(OtherSettings, TheMileageFormsButtonSyncsFromTheServer) {
  connectVehicle(2);
  standStill();
  auto page = openOther();
  // The record has to be on the server before the form's button asks for it. It is in kilometres
  // and the vehicle counts metres, so "812" becomes 812000 in the 32-bit value at 183.
  server.withState([&](zv::sim::ServerState& state) { state.mileages.set(vehicle->serial(), "812"); });
  auto form = openForm(page, Row::syncMileage);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->type(), ZVInputKind::kTypeSynMileage);
  shoot("other-mileage-form");
  tap(form->btnSynMileage());
  ASSERT_TRUE(zv::test::waitFor([&] { return topAlert() != nullptr; }));
  EXPECT_EQ(topAlert()->message(), L("s_mileage_check"));
  answer("Sure");
  EXPECT_EQ(awaitHud(), L("s_sysSuccess"));
  EXPECT_EQ(vehicle->mainBoard().u32(183), 812000u);
}

// Rising digits show the byte order from the other side: '1' (0x31) is the low byte and '2' (0x32)
// the high one, so register 23 gets 0x3231.
TEST_F(OtherSettings, PairingCodeWordsFollowTheCharacters) {
  connectVehicle(2);
  auto page = openOther();
  vehicle->clearReceivedFrames();
  page->reloadSelectedCellValue("123456");
  Clock::advance(2.5);
  EXPECT_EQ(writes(23), std::vector<int>{0x3231});
  EXPECT_EQ(writes(24), std::vector<int>{0x3433});
  EXPECT_EQ(writes(25), std::vector<int>{0x3635});
}

// The vehicle goes silent only after the page has opened. With no read-back the page must report
// failure and leave the stored code alone.
TEST_F(OtherSettings, ASilentVehicleKeepsItsCodeAndTheChangeIsNotReportedDone) {
  connectVehicle(0);
  const std::string key = ZVRobotAdaptor::pairCodeKey(ZVRobotAdaptor::robotSerialNumber());
  zv::Keychain::setString("123456", key);
  auto page = openOther();
  vehicle->setSilent(true);
  page->reloadSelectedCellValue("777777");
  EXPECT_EQ(awaitHud(), L("lModifyFail"));
  EXPECT_EQ(zv::Keychain::stringForKey(key).value_or(""), "123456");
}

TEST_F(OtherSettings, TheOptionSwitchesWriteRegisters157And164AndTheBexaResetWrites155Twice) {
  connectVehicle(2);
  auto page = openOther();
  auto trans = page->switchOf(Row::transMode);
  ASSERT_TRUE(trans);
  EXPECT_FALSE(trans->isOn());
  tap(trans);
  EXPECT_EQ(topAlert()->message(), L("s_transMode_tip"));
  answer("Sure");
  EXPECT_EQ(writes(VehicleSettings::kTransportMode), std::vector<int>{1});
  EXPECT_EQ(vehicleWord(VehicleSettings::kTransportMode), 1);
  EXPECT_TRUE(trans->isOn());
  tap(trans);  // off: no question
  Clock::advance(0.3);
  EXPECT_EQ(vehicleWord(VehicleSettings::kTransportMode), 0);
  EXPECT_FALSE(trans->isOn());
  tap(trans);
  answer("Cancel");  // the other answer writes 0
  // The list covers the whole sequence: 1 from Sure, 0 from switching off, and 0 again from
  // Cancel.
  EXPECT_EQ(writes(VehicleSettings::kTransportMode), (std::vector<int>{1, 0, 0}));
  EXPECT_FALSE(trans->isOn());

  vehicle->clearReceivedFrames();
  tapRowOf(page, Row::resetSettings);
  answer("Cancel");
  EXPECT_TRUE(writes(VehicleSettings::kResetSettings).empty());
  // A limit other than 8000 is set first, so that finding 8000 afterwards proves the reset took
  // effect.
  vehicle->mainBoard().setWord(VehicleSettings::kSpeedLimit, 6000);
  tapRowOf(page, Row::resetSettings);
  answer("Sure");
  EXPECT_EQ(writes(VehicleSettings::kResetSettings), std::vector<int>{1});
  Clock::advance(0.35);
  EXPECT_EQ(writes(VehicleSettings::kResetSettings), (std::vector<int>{1, 1}));
  EXPECT_EQ(vehicleWord(VehicleSettings::kSpeedLimit), 8000);
  shoot("other-bexa");

  manager->disconnectDevice();
  Clock::advance(0.5);
  vehicle->uninstall();
  connectVehicle(0, 5);
  // The page and its switches belong to the previous connection, so both are fetched anew for this
  // vehicle.
  page = openOther();
  auto getOff = page->switchOf(Row::getOff);
  EXPECT_TRUE(getOff->isOn());
  tap(getOff);
  EXPECT_EQ(topAlert()->message(), L("s_getOff_offTip"));
  // Unlike the transport switch, where Cancel writes 0, Cancel here writes nothing.
  answer("Cancel");  // the switch shows the vehicle's state again
  EXPECT_TRUE(getOff->isOn());
  EXPECT_TRUE(writes(VehicleSettings::kFootSensor).empty());
  tap(getOff);
  answer("Sure");
  EXPECT_EQ(writes(VehicleSettings::kFootSensor), std::vector<int>{0});
  EXPECT_EQ(vehicleWord(VehicleSettings::kFootSensor), 0);
  EXPECT_FALSE(getOff->isOn());
}

TEST_F(OtherSettings, OldFirmwareOffersTheUpdateInsteadOfChangingAnOption) {
  connectVehicle(1);
  ZVCmdMap.set(0x1A, 0x0105);
  auto page = openOther();
  // Set on both sides of opening the page: the page is built with this value, and the tap still
  // finds it if a read in between replaced it.
  ZVCmdMap.set(0x1A, 0x0105);
  auto getOff = page->switchOf(Row::getOff);
  tap(getOff);
  EXPECT_EQ(topAlert()->message(), L("s_option_needUpdate"));
  answer("Cancel");
  EXPECT_TRUE(getOff->isOn());
  EXPECT_TRUE(writes(VehicleSettings::kFootSensor).empty());
}

TEST_F(OtherSettings, TheBackgroundSwitchIsStoredAsElevenOrZeroZero) {
  connectVehicle(3);
  auto page = openOther();
  auto background = page->switchOf(Row::backgroundRun);
  tap(background);
  answer("Sure");
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("backgroundSwitch"), "11");
  EXPECT_TRUE(background->isOn());
  tap(background);
  // Cancel ends in the off state here and does not return the switch to on.
  answer("Cancel");
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("backgroundSwitch"), "00");
  EXPECT_FALSE(background->isOn());
}

// All cases run on one vehicle, so the metres carry over: after the second case each row expects
// 2048000, and any write by a later reply would change it.
TEST_F(OtherSettings, MileageSyncRepliesAndWhatTheyWrite) {
  connectVehicle(2);
  standStill();
  auto page = openOther();
  struct Case {
    const char* name;
    zv::sim::ScriptedReply reply;
    const char* alert;  // the question before writing
    const char* hud;    // "" none
    uint32_t metres;    // what the vehicle then holds
  };
  // Kilometres lose their fraction before becoming metres: 2048.7 gives 2048000, not 2048700.
  // 4294968 km would be 4294968000 m, above the 32-bit limit of 4294967295, so it is refused. Bad
  // values still bring up the question and fail only after Sure, whereas an empty dictionary ends
  // with neither question nor message.
  const Case cases[] = {
      {"01 with a mileage", zv::sim::ScriptedReply::withCode("01", "", {{"mileage", "1523"}}), "s_mileage_check",
       "s_sysSuccess", 1523000},
      {"01 with a number", zv::sim::ScriptedReply::withCode("01", "", {{"mileage", 2048.7}}), "s_mileage_check",
       "s_sysSuccess", 2048000},
      {"01 without entries", zv::sim::ScriptedReply::withCode("01", "", nlohmann::json::object()), "", "", 2048000},
      {"01 with data no dictionary", zv::sim::ScriptedReply::withCode("01", "", "1523"), "", "s_sysmile_fail",
       2048000},
      {"01 negative", zv::sim::ScriptedReply::withCode("01", "", {{"mileage", -5}}), "s_mileage_check",
       "s_sysmile_fail", 2048000},
      {"01 too far", zv::sim::ScriptedReply::withCode("01", "", {{"mileage", "4294968"}}), "s_mileage_check",
       "s_sysmile_fail", 2048000},
      {"01 not a number", zv::sim::ScriptedReply::withCode("01", "", {{"mileage", "12a"}}), "s_mileage_check",
       "s_sysmile_fail", 2048000},
      {"01 without a mileage", zv::sim::ScriptedReply::withCode("01", "", {{"km", 3}}), "s_mileage_check",
       "s_sysmile_fail", 2048000},
      {"03", zv::sim::ScriptedReply::withCode("03"), "", "s_canshu", 2048000},
      {"04", zv::sim::ScriptedReply::withCode("04"), "", "s_no_permissions", 2048000},
      {"02", zv::sim::ScriptedReply::withCode("02"), "", "", 2048000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A message left from the previous case would be read as this one's, which matters most where
    // none is expected.
    ZVProgressHUD::dismiss();
    Clock::advance(0.5);
    server.scriptNextReply("ConnectMedal/syncmileage", c.reply);
    // Counted before the call, so the wait below can't be satisfied by an earlier request.
    const size_t asked = server.requestCount();
    page->ZVSysnMileage();
    ASSERT_TRUE(zv::test::waitFor([&] { return server.requestCount() > asked; }));
    // The server's count rises when the request arrives, before the page has dealt with the reply.
    // Some cases show nothing at all, so waiting for the request queue to empty is what makes the
    // absence of an alert meaningful.
    settle();
    Clock::advance(0.3);
    std::string hud = hudText();
    if (*c.alert) {
      ASSERT_TRUE(topAlert());
      EXPECT_EQ(topAlert()->message(), L(c.alert));
      answer("Sure");
      // On this path the outcome is only known after Sure, so the text read before the question is
      // replaced.
      hud = awaitHud();
    } else {
      EXPECT_FALSE(topAlert());
    }
    EXPECT_EQ(hud, *c.hud ? L(c.hud) : "");
    EXPECT_EQ(vehicle->mainBoard().u32(183), c.metres);
  }
  const auto request = server.lastRequest("ConnectMedal/syncmileage");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("wnumber").value_or(""), vehicle->serial());
  EXPECT_EQ(request->field("is_small").value_or(""), "2");
}

TEST_F(OtherSettings, MileageSyncThroughTheServersRecordAndANetworkFailure) {
  connectVehicle(2);
  standStill();
  auto page = openOther();
  server.withState([&](zv::sim::ServerState& state) { state.mileages.set(vehicle->serial(), "321"); });
  page->ZVSysnMileage();
  ASSERT_TRUE(zv::test::waitFor([&] { return topAlert() != nullptr; }));
  answer("Sure");
  EXPECT_EQ(awaitHud(), L("s_sysSuccess"));
  EXPECT_EQ(vehicle->mainBoard().u32(183), 321000u);

  // The success message must go first; the wait below accepts any text and would end at once on
  // the old one.
  ZVProgressHUD::dismiss();
  server.scriptNextReply("ConnectMedal/syncmileage", zv::sim::ScriptedReply::dropConnection());
  page->ZVSysnMileage();
  ASSERT_TRUE(zv::test::waitFor([&] { return !hudText().empty(); }));
  // Checks that the message is of the error kind, not its wording, and then that no question about
  // writing a mileage came up.
  EXPECT_EQ(ProgressHUDOverlay::kind(), ProgressHUDOverlay::Kind::error);
  EXPECT_FALSE(topAlert());
}

}  // namespace
