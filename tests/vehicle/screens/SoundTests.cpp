// Sound and alarm against simulated vehicles: the block as the vehicle holds
// it, volumes, the alarm, the sound mode and the code changed through the
// value form.
#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITextField.h"
#include "tests/vehicle/screens/SettingsTestSupport.h"
#include "ui/ZVProgressHUD.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVInputVC.h"
#include "vehicle/screens/ZVSoundandAlarmVC.h"

namespace zv::test {
namespace {

// Opens the sound and alarm page on a connected simulated vehicle and compares its rows, switch
// and sliders with the vehicle's registers in both directions. Each test starts with open(), which
// stores the page in screen; the other helpers rely on that. Code changes go through the form by
// saveCode or straight to the page by reloadSelectedCellValue. Success may be shown only once the
// vehicle holds the new code, so silent and dropped links are tried too.
class SoundTest : public SettingsTest {
 protected:
  std::shared_ptr<ZVSoundandAlarmVC> open(int line = 2) {
    connect(line);
    ZVRobotAdaptor::settingRobot_SoundandAlarmVC(nav());
    Clock::advance(1.0);
    // Null when another page is on top, which is why callers assert on the result before using
    // screen.
    screen = std::dynamic_pointer_cast<ZVSoundandAlarmVC>(nav()->topViewController());
    return screen;
  }
  std::string detail(int64_t section, int64_t row) {
    auto cell = screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section));
    return cell ? cell->detailTextLabel()->text() : "(none)";
  }
  // Opens the form from the code row, types the text key by key and taps Save.
  std::shared_ptr<ZVInputVC> saveCode(const std::string& text) {
    tapRow(screen->tableView(), 0, 0);
    auto form = std::dynamic_pointer_cast<ZVInputVC>(nav()->topViewController());
    EXPECT_TRUE(form);
    // The expectation above does not stop the helper, so this return keeps the lines below from
    // using a null form. Callers assert on the result.
    if (!form) return nullptr;
    EXPECT_EQ(screen->inputVC(), form);
    EXPECT_EQ(form->type(), ZVInputKind::kTypeSoundCode);
    EXPECT_TRUE(form->textField()->isFirstResponder());
    for (char c : text) form->textField()->insertText(std::string(1, c));
    tap(form->btnSave());
    // Kept short so that each test chooses how long to wait for the outcome: 1 s when the vehicle
    // answers, 3 s when it is silent.
    Clock::advance(0.1);
    return form;
  }
  std::shared_ptr<ZVSoundandAlarmVC> screen;
};

TEST_F(SoundTest, TheTableShowsTheBlockAsTheVehicleHoldsIt) {
  ASSERT_TRUE(open());
  EXPECT_EQ(detail(0, 0), "1234567");
  EXPECT_EQ(screen->offonValueLabel()->text(), "6");
  EXPECT_EQ(screen->tipsValueLabel()->text(), "5");
  EXPECT_TRUE(screen->arlarmSwitch()->isOn());

  auto& main = vehicle->mainBoard();
  main.setWord(R::kAlarm, 1);
  main.setWord(R::kPowerVolume, -1);
  main.setWord(R::kSoundCode + 1, 0x0A03);  // digit 2 is 3, digit 3 is no digit
  // Each word holds two digits, low byte first: 05 is digit 4 and FF, no digit, is digit 5, giving
  // 123?5?7 with the word before. The cast is needed because 0xFF05 is above the largest int16_t.
  main.setWord(R::kSoundCode + 2, static_cast<int16_t>(0xFF05));
  ZVRobotAdaptor::robotSendReadCmd(R::kSoundBlock, 18);
  settle();
  // The alarm register runs opposite to the switch: 1 shows as off, 0 as on.
  EXPECT_FALSE(screen->arlarmSwitch()->isOn());
  EXPECT_EQ(screen->offonValueLabel()->text(), "-1");
  EXPECT_EQ(detail(0, 0), "123?5?7");
  EXPECT_EQ(ZVRobotAdaptor::soundCode(), "123?5?7");
}

TEST_F(SoundTest, VolumesTheModeAndTheAlarmReachTheVehicle) {
  ASSERT_TRUE(open());
  auto slider = screen->tipsSoundVolumeSlider();
  slider->setValue(8.4f);
  // The handler is called by hand, standing in for the event a finger would cause. The vehicle
  // gets a whole number: 8.4 is stored as 8.
  screen->valueChangedSound(slider.get());
  settle();
  EXPECT_EQ(reg(R::kTipVolume), 8);
  EXPECT_EQ(screen->tipsValueLabel()->text(), "8");

  tapRow(screen->tableView(), 1, 1);  // sound mode
  ASSERT_TRUE(sheet());
  EXPECT_EQ(sheet()->items(), screen->soundModeArray());
  choose(2);
  settle();
  EXPECT_EQ(reg(R::kSoundMode), 2);
  EXPECT_EQ(detail(1, 1), NSLocalizedString("s_sound_mode_silent"));

  // The alarm row has to be on screen before its switch can be tapped; the short wait lets the
  // table settle.
  screen->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 2), UITableViewScrollPosition::Middle,
                                              false);
  Clock::advance(0.05);
  tap(screen->arlarmSwitch());
  Clock::advance(0.1);
  ASSERT_TRUE(screen->alertView());
  screen->alertView()->tapButtonAtIndex(0);  // declined: the switch shows the vehicle's state again
  settle();
  EXPECT_TRUE(screen->arlarmSwitch()->isOn());
  EXPECT_EQ(reg(R::kAlarm), 0);
  tap(screen->arlarmSwitch());
  Clock::advance(0.1);
  screen->alertView()->tapButtonAtIndex(1);
  settle();
  EXPECT_EQ(reg(R::kAlarm), 1);
  EXPECT_FALSE(screen->arlarmSwitch()->isOn());
}

TEST_F(SoundTest, TheCodeChangedThroughTheFormIsToldOnlyOnceTheVehicleHoldsIt) {
  ASSERT_TRUE(open());
  // Six digits fail the form's check: it stays open with its reason and nothing is written.
  vehicle->clearReceivedFrames();
  auto form = saveCode("123456");
  ASSERT_TRUE(form);
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->message(), NSLocalizedString("s_input_soundCode_rule"));
  topAlert()->tapButtonAtIndex(0);
  Clock::advance(0.5);
  EXPECT_EQ(nav()->topViewController(), form);
  // Command 3 marks a write here. Other frames may still pass while the form is open.
  for (const auto& f : vehicle->receivedFrames()) EXPECT_NE(f.command, 3);
  tapBack();

  form = saveCode("0123456");
  ASSERT_TRUE(form);
  Clock::advance(1.0);
  auto& main = vehicle->mainBoard();
  // Digits 0 and 1 make 0x0100, 2 and 3 make 0x0302, 4 and 5 make 0x0504, and the seventh stands
  // alone as 0x0006. The leading zero has to survive, so the code cannot be handled as a number.
  EXPECT_EQ(main.unsignedWord(0x81), 0x0100);
  EXPECT_EQ(main.unsignedWord(0x82), 0x0302);
  EXPECT_EQ(main.unsignedWord(0x83), 0x0504);
  EXPECT_EQ(main.unsignedWord(0x84), 0x0006);
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("lModifyDone"));
  EXPECT_EQ(nav()->topViewController(), screen);  // the form went
  EXPECT_EQ(detail(0, 0), "0123456");
}

TEST_F(SoundTest, AVehicleThatDoesNotAnswerNeverShowsSuccess) {
  ASSERT_TRUE(open());
  vehicle->setSilent(true);
  auto form = saveCode("7654321");
  ASSERT_TRUE(form);
  Clock::advance(3.0);
  EXPECT_NE(ProgressHUDOverlay::status(), NSLocalizedString("lModifyDone"));
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_sound_code_failed"));
  EXPECT_EQ(nav()->topViewController(), screen);  // the form took its one Save and went
  EXPECT_FALSE(screen->isWritingCode());
  vehicle->setSilent(false);
  // Reads the block again, so the row is compared with what the vehicle holds and not with the
  // code that was typed.
  ZVRobotAdaptor::robotSendReadCmd(R::kSoundBlock, 18);
  settle();
  EXPECT_EQ(detail(0, 0), "1234567");  // the code the vehicle still holds
}

TEST_F(SoundTest, TheLinkDownClaimsNothingAndOnlySevenDigitsAreWritten) {
  ASSERT_TRUE(open());
  vehicle->clearReceivedFrames();
  // Handed straight to the page, past the form's own check: too short, too long, with a letter,
  // and empty.
  for (const char* text : {"123456", "12345678", "12a4567", ""}) {
    screen->reloadSelectedCellValue(text);
    Clock::advance(0.5);
    EXPECT_FALSE(screen->isWritingCode()) << text;
  }
  for (const auto& f : vehicle->receivedFrames()) EXPECT_NE(f.command, 3);

  vehicle->dropLink();
  Clock::advance(1.5);
  for (auto& a : UIAlertView::visibleAlerts()) a->tapButtonAtIndex(0);
  EXPECT_FALSE(ZVRobotAdaptor::soundCodeFromVehicle("1111111"));
  // Takes down any earlier notice, so that the failure text read below belongs to the attempt that
  // follows.
  ZVProgressHUD::dismiss();
  screen->reloadSelectedCellValue("1111111");
  Clock::advance(1.0);
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_sound_code_failed"));
}

}  // namespace
}  // namespace zv::test
