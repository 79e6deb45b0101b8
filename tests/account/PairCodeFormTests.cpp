// The pairing-code form (type 5) against a simulated vehicle on the virtual
// clock: the new code counts once the vehicle reads it back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/ZVAccountScreens.h"
#include "account/ZVTextFieldCollectionVC.h"
#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/host/DesktopHost.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/security/Keychain.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/app/AppWindowTest.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

using namespace zv::test;

class PairCodeForm : public AppWindowTest {
 protected:
  void SetUp() override {
    UIScreen::mainScreen()->setBoundsAndScale({320, 480}, 2);
    AppWindowTest::SetUp();
    ZVRegisterAccountScreens();
    ZVHelper::setRootVC(root);
    Clock::advance(0.1);
  }

  void connect(int line) {
    zv::sim::VehicleConfig config;
    config.line = line;
    config.number = 3;
    const auto connected = installAndConnect(config);
    vehicle = connected.vehicle;
    ASSERT_TRUE(connected.device);
    // As the search screen leaves it: the vehicle remembered, its code confirmed.
    ASSERT_FALSE(ZVRobotAdaptor::robotSerialNumber().empty());
    zv::Keychain::setString("123456", codeKey());
  }

  std::string codeKey() const { return ZVRobotAdaptor::pairCodeKey(ZVRobotAdaptor::robotSerialNumber()); }
  std::string remembered() const { return NSUserDefaults::standardUserDefaults()->stringForKey("zv_ble_identifier"); }

  void openForm() {
    form = ZVTextFieldCollectionVC::initWithType(5);
    form->setScroll(nullptr);
    form->navigationItem()->setTitle(NSLocalizedString("s_changeBLE_name"));
    nav()->pushViewController(form, false);
    Clock::advance(0.1);
  }

  // Types the code into the field and taps OK; the HUD's answer stays up
  // for a while and is read here.
  void submit(const std::string& code) {
    tap(form->codeField());
    form->codeField()->insertText(code);
    tap(form->sureButton());
    waitForAnswer();
  }

  // Lets the vehicle answer, until the spinner gives way to the result.
  void waitForAnswer() {
    for (int i = 0; i < 40 && ProgressHUDOverlay::kind() == ProgressHUDOverlay::Kind::spinner; ++i) Clock::advance(0.1);
  }

  std::shared_ptr<TopScreen> root = std::make_shared<TopScreen>();
  std::shared_ptr<ZVTextFieldCollectionVC> form;
  std::shared_ptr<zv::sim::SimulatedVehicle> vehicle;
};

// Taken on line 2: done, the remembered vehicle and the stored code
// forgotten, back at the root. Taken on line 1: the same, but the key stays
// (line 1 asks for no code). Refused by the vehicle: told, nothing forgotten.
struct PairCase {
  int line;
  bool refuses;
  bool taken;
  bool keyStays;
};

class PairCodeOutcomes : public PairCodeForm, public testing::WithParamInterface<PairCase> {};

TEST_P(PairCodeOutcomes, ATakenCodeForgetsThePairingByLineAndARefusedOneNothing) {
  const PairCase c = GetParam();
  connect(c.line);
  const std::string before = remembered();
  ASSERT_FALSE(before.empty());
  vehicle->setRefusesPairingCode(c.refuses);
  openForm();
  EXPECT_TRUE(form->codeField()->isSecureTextEntry());
  tap(form->codeField());
  form->codeField()->insertText("654321");
  if (c.line == 2 && !c.refuses) zv::saveScreenshot("pair-code-form", window);
  tap(form->sureButton());
  EXPECT_EQ(ProgressHUDOverlay::kind(), ProgressHUDOverlay::Kind::spinner);
  waitForAnswer();
  EXPECT_EQ(vehicle->mainBoard().text(23, 6), c.taken ? "654321" : "123456");
  EXPECT_EQ(ProgressHUDOverlay::kind(), c.taken ? ProgressHUDOverlay::Kind::success : ProgressHUDOverlay::Kind::error);
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString(c.taken ? "lModifyDone" : "s_writeBlepwdFail"));
  EXPECT_EQ(zv::Keychain::stringForKey(codeKey()).has_value(), c.keyStays);
  EXPECT_EQ(remembered().empty(), c.taken);
  Clock::advance(1.0);
  if (c.taken) {
    EXPECT_EQ(nav()->viewControllers().size(), 1u);
    EXPECT_EQ(nav()->topViewController(), root);
  } else {
    EXPECT_EQ(nav()->topViewController(), form);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, PairCodeOutcomes,
                         testing::Values(PairCase{2, false, true, false}, PairCase{1, false, true, true},
                                         PairCase{2, true, false, true}));

// Only six digits go to the vehicle; anything else is refused on the form.
TEST_F(PairCodeForm, RefusesAnythingButSixDigits) {
  connect(3);
  openForm();
  for (const std::string code : {"", "12345", "1234567", "12a456", "12 456"}) {
    SCOPED_TRACE(code);
    form->codeField()->setText("");
    vehicle->clearReceivedFrames();
    submit(code);
    EXPECT_EQ(ProgressHUDOverlay::kind(), ProgressHUDOverlay::Kind::error);
    EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_inputSixPwd"));
    for (const auto& f : vehicle->receivedFrames()) EXPECT_NE(f.command, 3);
    EXPECT_EQ(nav()->topViewController(), form);
  }
  EXPECT_EQ(vehicle->mainBoard().text(23, 6), "123456");
  EXPECT_EQ(zv::Keychain::stringForKey(codeKey()).value_or(""), "123456");
}

// A vehicle that never reads the code back: no success, nothing forgotten, the
// form stays for another try.
TEST_F(PairCodeForm, NoReadBackReportsFailureAndKeepsEverything) {
  connect(2);
  const std::string before = remembered();
  openForm();
  vehicle->setSilent(true);
  submit("246810");
  EXPECT_EQ(ProgressHUDOverlay::kind(), ProgressHUDOverlay::Kind::error);
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_writeBlepwdFail"));
  EXPECT_EQ(zv::Keychain::stringForKey(codeKey()).value_or(""), "123456");
  EXPECT_EQ(remembered(), before);
  EXPECT_EQ(nav()->topViewController(), form);
  EXPECT_TRUE(form->sureButton()->isEnabled());
}

TEST_F(PairCodeForm, WithoutALinkNothingIsSent) {
  openForm();
  submit("654321");
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("NotConnectedTips"));
  EXPECT_EQ(nav()->topViewController(), form);
}

}  // namespace
