#pragma once

// The app as a rider meets it: the search screen at the root of the key
// window's stack with the app's own vehicle screens, the stand-in server with
// the sample rider signed in, and the vehicles the app starts with (one of
// each line, a simulated rider on each). Everything is reached by taps: a
// row of the list, the pairing code where asked, the dashboard's buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "tests/vehicle/screens/SearchTestSupport.h"
#include "tests/vehicle/screens/TapSupport.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVMoreVC.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace zv::test {

class RiderTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    ZVRegisterVehicleScreens();  // the real dashboard, not the search tests' stand-in
    installVehicles();
    open();
  }

  void TearDown() override {
    for (auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    SearchTest::TearDown();
  }

  // Searches, taps the line's vehicle in the list and gives its pairing code
  // where the line asks for it; null unless the dashboard then shows.
  std::shared_ptr<ZVMainVC> rideOn(int line) {
    auto vehicle = vehicleOfLine(line);
    if (!vehicle) return nullptr;
    if (screen->ZVSearchTableView()->isHidden() || rowOf(vehicle) < 0) searchToTheEnd();
    if (rowOf(vehicle) < 0) return nullptr;
    tapRowOf(vehicle);
    if (auto prompt = alertWith(NSLocalizedString("connect_Code"))) {
      type(vehicle->pairingCode());
      tapAlertButton(NSLocalizedString("OK"));
    }
    Clock::advance(0.5);
    return std::dynamic_pointer_cast<ZVMainVC>(top());
  }

  // The dashboard's work after a connection runs to its end: the information
  // check on the clock, the server's replies in real time. `dismiss` taps
  // Cancel on the prompts it leaves (pairing-code invitation, firmware offer).
  void settleDashboard(bool dismiss = true) {
    for (int round = 0; round < 40; ++round) {
      NSRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.02);
      Clock::advance(0.1);
    }
    // The server's replies arrive in real time: until nothing new has
    // reached it for half a second (at most 10 s), then the prompts fade in.
    size_t seen = server.requestCount();
    for (int quiet = 0, rounds = 0; quiet < 10 && rounds < 200; ++rounds) {
      NSRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.05);
      const size_t now = server.requestCount();
      quiet = now == seen ? quiet + 1 : 0;
      seen = now;
    }
    Clock::advance(0.5);
    if (!dismiss) return;
    // One prompt at a time: the next comes with a redraw once one is answered.
    for (int i = 0; i < 4; ++i) {
      if (UIAlertView::visibleAlerts().empty()) Clock::advance(0.3);
      if (UIAlertView::visibleAlerts().empty()) break;
      tapAlertButton(NSLocalizedString("Cancel"));
    }
  }

  // The visible alert with this message, if any.
  std::shared_ptr<UIAlertView> alertWith(const std::string& message) {
    for (const auto& alert : UIAlertView::visibleAlerts())
      if (alert->message() == message) return alert;
    return nullptr;
  }

  // The top screen's right bar button (the dashboard's More) and left one
  // (back), a row of a table.
  void tapMore() { tapBarButton(tapView(), top(), true); }
  void tapBack() { tapBarButton(tapView(), top(), false); }
  void tapRow(const std::shared_ptr<UITableView>& table, int64_t section, int64_t row) {
    tapTableRow(tapView(), table, section, row);
  }
  TapView tapView() {
    return [this](const std::shared_ptr<UIView>& view) { tap(view); };
  }

  // From the dashboard: More, then the menu's row that opens `row`.
  void openFromMenu(ZVRobotAdaptor::MoreRow row) {
    tapMore();
    auto menu = std::dynamic_pointer_cast<ZVMoreVC>(top());
    ASSERT_TRUE(menu) << "More opened no menu";
    auto table = menu->tableView();
    for (int64_t s = 0; s < table->numberOfSections(); ++s) {
      for (int64_t r = 0; r < table->numberOfRowsInSection(s); ++r) {
        if (ZVRobotAdaptor::moreRowAt(s, r) != row) continue;
        tapRow(table, s, r);
        return;
      }
    }
    FAIL() << "the menu has no such row";
  }
};

}  // namespace zv::test
