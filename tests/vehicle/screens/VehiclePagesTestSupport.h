#pragma once

// The settings and information pages as a rider meets them: the pushed
// screens' window with a quiet screen at the root (the dashboard would poll
// the vehicle under the pages), a simulated vehicle connected through the
// app's link, the stand-in server, taps through the window's hit-testing and
// the virtual clock. The taps here let only 0.1 s pass, for the timed steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/host/DesktopHost.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITableView.h"
#include "tests/app/AppWindowTest.h"
#include "tests/vehicle/screens/FirmwareTestSupport.h"
#include "tests/vehicle/screens/ScreenTestSupport.h"
#include "tests/vehicle/screens/SheetMenuSupport.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace zv::test {

class SettingsScreenTest : public PushedScreenTest, public FirmwareFixture {
 public:
  // Pushes the screen as the settings menu does and lets it appear.
  template <class Screen>
  std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen) {
    nav()->pushViewController(screen, true);
    Clock::advance(0.6);
    return screen;
  }
  void back() {
    nav()->popViewControllerAnimated(true);
    Clock::advance(0.6);
  }

  void tapPoint(CGPoint p) {
    window->sendTouch(1, UITouchPhaseBegan, p);
    Clock::advance(0.05);
    window->sendTouch(1, UITouchPhaseEnded, p);
    Clock::advance(0.05);
  }
  void tap(const std::shared_ptr<UIView>& view) {
    ASSERT_TRUE(view && view->window());
    const CGRect r = view->convertRectToView(view->bounds(), nullptr);
    tapPoint(CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)));
  }
  // Brings the row on screen and taps it.
  void tapRow(const std::shared_ptr<UITableView>& table, NSIndexPath path) {
    table->scrollToRowAtIndexPath(path, UITableViewScrollPositionMiddle, false);
    Clock::advance(0.05);
    const CGRect r = table->convertRectToView(table->rectForRowAtIndexPath(path), nullptr);
    tapPoint(CGPointMake(r.origin.x + r.size.width * 0.3, CGRectGetMidY(r)));
  }
  std::shared_ptr<UITableViewCell> cell(const std::shared_ptr<UITableView>& table, NSIndexPath path) {
    table->scrollToRowAtIndexPath(path, UITableViewScrollPositionMiddle, false);
    table->layoutIfNeeded();
    return table->cellForRowAtIndexPath(path);
  }

  // Chooses an entry of the sheet menu on screen.
  void choose(int64_t index) {
    auto entry = sheetEntry(index);
    ASSERT_TRUE(entry) << "no sheet or no entry " << index;
    tap(entry);
    Clock::advance(0.6);
  }

  // The alert on top, null when none.
  std::shared_ptr<UIAlertView> topAlert() {
    auto alerts = UIAlertView::visibleAlerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
      if ((*it)->isVisible()) return *it;
    }
    return nullptr;
  }
  size_t alertCount() {
    size_t n = 0;
    for (const auto& a : UIAlertView::visibleAlerts()) n += a->isVisible();
    return n;
  }
  // Taps the button of the top alert whose title is the text of the key.
  void answer(const char* key) {
    auto alert = topAlert();
    ASSERT_TRUE(alert) << "no alert for " << key;
    for (int64_t i = 0; i < alert->numberOfButtons(); ++i) {
      if (alert->buttonTitleAtIndex(i) == NSLocalizedString(key)) {
        alert->tapButtonAtIndex(i);
        Clock::advance(0.3);
        return;
      }
    }
    FAIL() << "no button " << key;
  }

  // Frames the vehicle received since the last clear, by kind.
  int reads(uint8_t target, uint8_t index, uint8_t bytes) {
    int n = 0;
    for (const auto& f : vehicle->receivedFrames()) {
      n += f.command == 1 && f.target == target && f.index == index && !f.data.empty() && f.data[0] == bytes;
    }
    return n;
  }
  int anyReads() {
    int n = 0;
    for (const auto& f : vehicle->receivedFrames()) n += f.command == 1;
    return n;
  }
  // Single-word writes of the register, in order, as values.
  std::vector<int> writes(uint8_t reg) {
    std::vector<int> out;
    for (const auto& f : vehicle->receivedFrames()) {
      if (f.command != 3 || f.target != vehicle->line().mainBoard) continue;
      const int words = static_cast<int>(f.data.size() / 2);
      if (reg < f.index || reg >= f.index + words) continue;
      const size_t at = static_cast<size_t>(reg - f.index) * 2;
      out.push_back(static_cast<int16_t>(f.data[at] | (f.data[at + 1] << 8)));
    }
    return out;
  }
  // The main controller's word as the vehicle holds it.
  int vehicleWord(int reg) { return vehicle->mainBoard().word(reg); }

  std::string hudText() { return ProgressHUDOverlay::isVisible() ? ProgressHUDOverlay::status() : ""; }
  // Moves the clock on until a success or error HUD shows (at most `seconds`); its text.
  std::string awaitHud(double seconds = 4) {
    for (double t = 0; t < seconds; t += 0.05) {
      const auto kind = ProgressHUDOverlay::kind();
      if (ProgressHUDOverlay::isVisible() &&
          (kind == ProgressHUDOverlay::Kind::success || kind == ProgressHUDOverlay::Kind::error)) {
        return ProgressHUDOverlay::status();
      }
      Clock::advance(0.05);
    }
    return "";
  }

};

inline std::string L(const char* key) { return NSLocalizedString(key); }

}  // namespace zv::test
