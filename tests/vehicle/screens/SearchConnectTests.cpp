// Connecting from the search screen: the HUD, the pairing prompt of lines 2
// and 3 with the code kept in the keychain, wrong codes, failures, and the
// remembered vehicle's reconnection a second after the screen appears.
#include <gtest/gtest.h>

#include "common/ZVScreenMakers.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/security/Keychain.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "tests/vehicle/screens/SearchTestSupport.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace zv::test {
namespace {

// Adds the steps the connection tests share: a finished scan, the pairing prompt and the stored
// code. Assertions inside these helpers end the helper alone, so a test carries on after a failed
// one and may report further failures.
class SearchConnect : public SearchTest {
 protected:
  // The list of every line's vehicle, the scan over.
  void listVehicles() {
    // The vehicles must be on the radio before the search runs, or the scan ends with nothing to
    // list.
    installVehicles();
    open();
    searchToTheEnd();
    ASSERT_EQ(screen->peripheralArray()->size(), 5u);
  }

  bool onDashboard() { return ZVScreenMakers::is(ZVScreenKind::Dashboard, top()); }

  // Empty when no code is kept under the vehicle's serial number, which is how the tests check
  // that a code was not saved.
  std::optional<std::string> storedCode(const std::shared_ptr<sim::SimulatedVehicle>& v) {
    return zv::Keychain::stringForKey("ble_paircode_" + v->serial());
  }

  // The prompt for the code is up, as lines 2 and 3 ask for it.
  void expectPairingPrompt() {
    // Only the alert on top is examined, so an alert lying beneath it would go unnoticed here.
    auto prompt = topAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->message(), NSLocalizedString("connect_Code"));
    EXPECT_EQ(prompt->alertViewStyle(), UIAlertViewStyleSecureTextInput);
    ASSERT_EQ(prompt->numberOfButtons(), 2);
    EXPECT_EQ(prompt->buttonTitleAtIndex(0), NSLocalizedString("Cancel"));
    EXPECT_EQ(prompt->buttonTitleAtIndex(1), NSLocalizedString("OK"));
    auto field = prompt->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholder(), NSLocalizedString("s_inputSixPwd"));
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->keyboardType(), UIKeyboardTypeNumberPad);
    EXPECT_TRUE(field->isFirstResponder());
    // The keyboard the rider sees is the number pad.
    EXPECT_TRUE(zv::Keyboard::shared().isVisible());
    EXPECT_EQ(zv::Keyboard::shared().type(), UIKeyboardTypeNumberPad);
  }
};

// Runs all five lines through one screen, so each pass has to undo what the last one left: the
// dashboard, the reconnection timer and the remembered vehicle.
TEST_F(SearchConnect, EachLineConnectsFromItsRowAndOpensTheDashboard) {
  listVehicles();
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE("line " + std::to_string(line));
    auto vehicle = vehicleOfLine(line);
    // Only these two lines use a pairing code; the others go straight to the dashboard and must
    // leave nothing in the keychain.
    const bool asks = line == 2 || line == 3;
    // The row is looked up for each vehicle, because the list is ordered by signal and not by line
    // number.
    const int row = rowOf(vehicle);
    ASSERT_GE(row, 0);
    tap(cellAt(row));
    // A short step, so that the HUD is caught while the connection is still under way; the 2 s
    // further down let it finish.
    Clock::advance(0.05);
    EXPECT_TRUE(ProgressHUDOverlay::isVisible());
    EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_isConnecting"));
    if (line == 2) shoot("search-connecting");
    Clock::advance(2.0);
    EXPECT_TRUE(vehicle->isConnected());
    EXPECT_EQ(gRobotType.load(), line);
    EXPECT_FALSE(ProgressHUDOverlay::isVisible());
    if (asks) {
      // The link is already up at this point, yet the search screen must stay on top until the
      // code has been entered.
      EXPECT_EQ(top(), screen);
      expectPairingPrompt();
      type(vehicle->pairingCode());
      if (line == 2) shoot("search-pairing-code");
      tapAlertButton(NSLocalizedString("OK"));
      // Checked before the clock moves on to the dashboard: an accepted code is expected in the
      // keychain by the time the tap on OK returns.
      EXPECT_EQ(storedCode(vehicle), vehicle->pairingCode());
    } else {
      EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
      EXPECT_FALSE(storedCode(vehicle));
    }
    Clock::advance(0.5);
    EXPECT_TRUE(onDashboard());
    // The screen left behind is cleared for the way back.
    EXPECT_TRUE(screen->ZVSearchTableView()->isHidden());
    EXPECT_FALSE(screen->autoConnectTimer());

    // Back to the list for the next line: the screen starts afresh.
    nav()->popToRootViewControllerAnimated(false);
    Clock::advance(0.1);
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(screen->ZVBtnSearch()->titleForState(UIControlStateNormal), NSLocalizedString("s_searchDevice"));
    // A remembered vehicle reconnects by itself a second after the screen appears. Both the timer
    // and the remembered identifier are removed, so that the next pass connects through its own
    // tap on a row.
    screen->stopAutoConnDeviceTimer();
    BLEComunicationManager::sharedManager()->removelastPeripheralIdentifier();
    searchToTheEnd();
  }
}

TEST_F(SearchConnect, AStoredCodeIsNotAskedForAgain) {
  listVehicles();
  auto bexa = vehicleOfLine(2);
  // Uses the same key that storedCode() reads, so this stands for an earlier successful pairing
  // with this vehicle.
  zv::Keychain::setString(bexa->pairingCode(), "ble_paircode_" + bexa->serial());
  tapRowOf(bexa);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  Clock::advance(0.5);
  EXPECT_TRUE(onDashboard());
}

// Covers the whole way out of a wrong code: one alert, link dropped, nothing saved, list kept. The
// second tap at the end must bring the prompt up again, which shows that the refused code is not
// reused.
TEST_F(SearchConnect, AWrongCodeIsRefusedAndTheLinkDropped) {
  listVehicles();
  auto tessar = vehicleOfLine(3);
  tapRowOf(tessar);
  expectPairingPrompt();
  // The test needs this to differ from the vehicle's own pairing code.
  type("000000");
  tapAlertButton(NSLocalizedString("OK"));
  Clock::advance(1.0);
  auto alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("lUserPwdFail"));
  ASSERT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), NSLocalizedString("Sure"));
  // The app dropped the link itself: no lost-link alert, no HUD.
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  EXPECT_FALSE(tessar->isConnected());
  EXPECT_FALSE(ProgressHUDOverlay::isVisible());
  EXPECT_FALSE(storedCode(tessar));
  EXPECT_EQ(top(), screen);
  shoot("search-wrong-code");
  tapAlertButton(NSLocalizedString("Sure"));
  // The list is still there for another try.
  EXPECT_FALSE(screen->ZVSearchTableView()->isHidden());
  tapRowOf(tessar);
  expectPairingPrompt();
}

// Unlike a wrong code, Cancel leaves the link up; it only keeps the rider on the search screen
// with no code saved.
TEST_F(SearchConnect, CancellingThePromptKeepsTheVehicleConnectedAndTheScreen) {
  listVehicles();
  auto bexa = vehicleOfLine(2);
  tapRowOf(bexa);
  expectPairingPrompt();
  tapAlertButton(NSLocalizedString("Cancel"));
  Clock::advance(1.0);
  EXPECT_TRUE(bexa->isConnected());
  EXPECT_EQ(top(), screen);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  EXPECT_FALSE(storedCode(bexa));
}

TEST_F(SearchConnect, NeitherCodeReachesTheLog) {
  struct Case {
    const char* name;
    bool right;
  };
  installVehicles();
  auto bexa = vehicleOfLine(2);
  const std::string vehicleCode = bexa->pairingCode();
  const std::string typed = "975318";
  // The wrong code goes first: once the right one is stored, the prompt would not appear again and
  // there would be nowhere to type.
  for (const Case c : {Case{"wrong", false}, Case{"right", true}}) {
    SCOPED_TRACE(c.name);
    // Capturing starts before the screen opens, so that the search, the connection and the typed
    // code all fall within the text examined.
    testing::internal::CaptureStderr();
    open();
    searchToTheEnd();
    tapRowOf(bexa);
    type(c.right ? vehicleCode : typed);
    tapAlertButton(NSLocalizedString("OK"));
    Clock::advance(1.0);
    const std::string log = testing::internal::GetCapturedStderr();
    // An empty log would satisfy the two checks below without proving anything.
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find(vehicleCode), std::string::npos);
    EXPECT_EQ(log.find(typed), std::string::npos);
    // Confirms that each case took its intended path, so the log was examined for an accepted code
    // as well as a refused one.
    EXPECT_EQ(onDashboard(), c.right);
    while (!UIAlertView::visibleAlerts().empty()) tapAlertButton(NSLocalizedString("Sure"));
  }
}

TEST_F(SearchConnect, AFailedConnectionIsTold) {
  listVehicles();
  auto keld = vehicleOfLine(0);
  // Set before the tap, so the vehicle is silent from the first exchange and the attempt can only
  // end in the failure alert.
  keld->setSilent(true);  // the link comes up, the vehicle never answers
  tapRowOf(keld, 6.0);
  EXPECT_FALSE(ProgressHUDOverlay::isVisible());
  auto alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("NotConnectedTips"));
  ASSERT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), NSLocalizedString("Sure"));
  EXPECT_EQ(top(), screen);
  shoot("search-not-connected");
}

// ---- the remembered vehicle ----------------------------------------------------------

TEST_F(SearchConnect, TheRememberedVehicleReconnectsASecondAfterTheScreenAppears) {
  installVehicles();
  auto uvar = vehicleOfLine(1);
  // Has to be written before the screen opens, because the timer is expected as soon as it has
  // appeared.
  NSUserDefaults::standardUserDefaults()->setObject(uvar->identifier(), "zv_ble_identifier");
  open();  // 0.1 s on
  ASSERT_TRUE(screen->autoConnectTimer());
  // 0.1 s from opening plus 0.85 s makes 0.95 s, just short of the one second wait; the next 0.1 s
  // brings it to 1.05 s, just past it.
  Clock::advance(0.85);
  EXPECT_EQ(screen->ZVLabSearch()->text(), "");
  EXPECT_FALSE(uvar->isConnected());
  Clock::advance(0.1);  // 1.0 s after appearing: the search button is pressed
  EXPECT_EQ(screen->ZVLabSearch()->text(), NSLocalizedString("s_searching"));
  EXPECT_FALSE(screen->autoConnectTimer());
  // Found, connected and on the dashboard without a tap.
  Clock::advance(3.0);
  EXPECT_TRUE(uvar->isConnected());
  EXPECT_TRUE(onDashboard());
}

TEST_F(SearchConnect, ComingBackReplacesTheReconnectionTimer) {
  installVehicles();
  NSUserDefaults::standardUserDefaults()->setObject(vehicleOfLine(4)->identifier(), "zv_ble_identifier");
  open();
  // Holding the timer here keeps the object alive after the screen has replaced it, so that its
  // validity can still be read and the two compared.
  auto first = screen->autoConnectTimer();
  ASSERT_TRUE(first && first->isValid());
  nav()->pushViewController(std::make_shared<UIViewController>(), false);
  Clock::advance(0.5);
  nav()->popViewControllerAnimated(false);
  Clock::advance(0.1);
  auto second = screen->autoConnectTimer();
  ASSERT_TRUE(second && second->isValid());
  EXPECT_NE(first, second);
  // A timer that was replaced but still valid would press the search button a second time.
  EXPECT_FALSE(first->isValid());
  // The dashboard's search button does the same.
  screen->ZVRearchDevice(true);
  EXPECT_FALSE(second->isValid());
  auto third = screen->autoConnectTimer();
  ASSERT_TRUE(third && third->isValid());
  // One timer, one search: 1.0 s later the button is pressed once.
  Clock::advance(1.05);
  // 1.05 s covers the one second wait of the third timer, counted from its creation; the screen
  // lets go of the timer once it has fired.
  EXPECT_FALSE(screen->autoConnectTimer());
  EXPECT_EQ(screen->ZVLabSearch()->text(), NSLocalizedString("s_searching"));
}

// The flag raised by userItem() is what separates this return from others: it is cleared on coming
// back, so it preserves the list for one return only.
TEST_F(SearchConnect, BackFromTheUserCentreTheListStays) {
  listVehicles();
  screen->userItem();
  Clock::advance(0.5);
  EXPECT_TRUE(g_inUserCenter.load());
  nav()->popViewControllerAnimated(false);
  Clock::advance(0.1);
  EXPECT_FALSE(g_inUserCenter.load());
  EXPECT_FALSE(screen->ZVSearchTableView()->isHidden());
  EXPECT_EQ(screen->ZVBtnSearch()->titleForState(UIControlStateNormal), NSLocalizedString("s_reSearch"));
  // The next time it comes back from anywhere else it starts afresh.
  nav()->pushViewController(std::make_shared<UIViewController>(), false);
  Clock::advance(0.1);
  nav()->popViewControllerAnimated(false);
  Clock::advance(0.1);
  EXPECT_EQ(screen->ZVBtnSearch()->titleForState(UIControlStateNormal), NSLocalizedString("s_searchDevice"));
}

}  // namespace
}  // namespace zv::test
