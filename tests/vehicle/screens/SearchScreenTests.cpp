// The search screen's states as a rider meets them: the start, the search
// with its animation, the list strongest first, nothing found, the tap on the
// inner ring and the search-again state.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/vehicle/screens/SearchTestSupport.h"
#include "ui/ZVUIHelper.h"

namespace zv::test {
namespace {

using SearchStates = SearchTest;

CGFloat scaleOf(const std::shared_ptr<UIView>& view) { return view->transform().a; }

bool shown(const std::shared_ptr<UIView>& view) { return view && !view->isHidden() && view->alpha() > 0; }

TEST_F(SearchStates, StartsIdleWithTheRadarAndTheSearchButton) {
  installVehicles();
  open();
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(screen->ZVBtnSearch()->titleForState(UIControlStateNormal), NSLocalizedString("s_searchDevice"));
  EXPECT_TRUE(shown(screen->ZVBtnSearch()));
  EXPECT_TRUE(shown(screen->roundView()));
  EXPECT_TRUE(shown(screen->SearchRoundView()));
  EXPECT_TRUE(screen->SearchRoundView2()->isHidden());
  EXPECT_TRUE(screen->ZVSearchTableView()->isHidden());
  EXPECT_TRUE(screen->noFoundimg()->isHidden());
  EXPECT_EQ(screen->ZVLabSearch()->alpha(), 0);
  EXPECT_TRUE(shown(screen->titleView()));
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  // Nothing is searched without a tap when no vehicle is remembered.
  Clock::advance(3);
  EXPECT_TRUE(screen->peripheralArray()->empty());
  EXPECT_FALSE(screen->autoConnectTimer());
  shoot("search-start");
}

TEST_F(SearchStates, SearchAnimatesToSearchingThenListsTheVehiclesStrongestFirst) {
  installVehicles();
  open();
  tap(screen->ZVBtnSearch());
  Clock::advance(0.5);
  // Half-way: the title and the status line are on their way up.
  EXPECT_EQ(screen->ZVLabSearch()->text(), NSLocalizedString("s_searching"));
  EXPECT_EQ(screen->ZVLabSearch()->alpha(), 0);
  EXPECT_EQ(scaleOf(screen->ZVBtnSearch()), 1);
  Clock::advance(0.6);
  EXPECT_EQ(screen->ZVLabSearch()->alpha(), 1);
  EXPECT_DOUBLE_EQ(scaleOf(screen->ZVLabSearch()), 0.5);
  EXPECT_EQ(scaleOf(screen->ZVBtnSearch()), 0);
  EXPECT_EQ(screen->ZVLabSearch()->center(), CGPointMake(160, 120));
  EXPECT_EQ(screen->titleView()->center(), CGPointMake(160, 75));
  EXPECT_DOUBLE_EQ(scaleOf(screen->titleView()), 0.7);
  EXPECT_TRUE(screen->SearchRoundView()->isHidden());
  EXPECT_TRUE(shown(screen->SearchRoundView2()));

  // Vehicles appear in the list while the scan runs, the strongest first.
  Clock::advance(1.0);
  EXPECT_TRUE(shown(screen->ZVSearchTableView()));
  Clock::advance(8.0);
  const auto& list = *screen->peripheralArray();
  ASSERT_EQ(list.size(), 5u);
  auto table = screen->ZVSearchTableView();
  EXPECT_EQ(table->numberOfRowsInSection(0), 5);
  for (int row = 0; row < 5; ++row) {
    const auto& expected = vehicles[static_cast<size_t>(row)];  // -45 dBm down to -85
    EXPECT_EQ(list[static_cast<size_t>(row)]->identifier(), expected->identifier()) << "row " << row;
    auto cell = cellAt(row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().size.height, 50);
    EXPECT_EQ(cell->textLabel()->text(), expected->name());
    auto signal = std::dynamic_pointer_cast<UIImageView>(cell->accessoryView());
    ASSERT_TRUE(signal) << "row " << row;
    EXPECT_EQ(signal->image(), UIImage::imageNamed(ZVUIHelper::rssiImageName(expected->rssi())));
  }
  // The list state: radar gone, the table moved up, the button back.
  EXPECT_TRUE(screen->roundView()->isHidden());
  EXPECT_TRUE(screen->SearchRoundView2()->isHidden());
  EXPECT_TRUE(screen->noFoundimg()->isHidden());
  EXPECT_EQ(screen->ZVLabSearch()->text(), "");
  EXPECT_EQ(screen->ZVBtnSearch()->titleForState(UIControlStateNormal), NSLocalizedString("s_reSearch"));
  EXPECT_EQ(scaleOf(screen->ZVBtnSearch()), 1);
  EXPECT_FALSE(screen->is_BtnReSearch());
  EXPECT_DOUBLE_EQ(table->frame().origin.y, 480.0 * 2 / 3 - (320.0 * 2 / 3 - 10));
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  shoot("search-list");
}

TEST_F(SearchStates, NothingFoundAlertsOnlyWhenTheScreenIsOnTopAndNothingIsConnected) {
  struct Case {
    const char* name;
    bool coveredByAnother;
    bool vehicleConnected;
  };
  for (const Case c : {Case{"on top", false, false}, Case{"covered", true, false}, Case{"connected", false, true}}) {
    SCOPED_TRACE(c.name);
    if (c.vehicleConnected) {
      // A vehicle connected when the link manager reports a scan that found
      // nothing (a search always drops the link first, so the report comes
      // straight from the manager here): the rider is not told.
      installVehicles();
      open();
      searchToTheEnd();
      tapRowOf(vehicleOfLine(0));
      ASSERT_TRUE(BLEComunicationManager::sharedManager()->isConnect());
      nav()->popToRootViewControllerAnimated(false);
      Clock::advance(0.1);
      screen->stopAutoConnDeviceTimer();
      screen->discoverNoDevices();
      Clock::advance(1.1);
    } else {
      open();
      search();
      if (c.coveredByAnother) {
        nav()->pushViewController(std::make_shared<UIViewController>(), false);
        Clock::advance(0.1);
      }
      Clock::advance(9.0);
    }
    const auto alert = topAlert();
    if (c.coveredByAnother || c.vehicleConnected) {
      EXPECT_FALSE(alert);
    } else {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message(), NSLocalizedString("s_search_state"));
      EXPECT_EQ(alert->numberOfButtons(), 1);
      EXPECT_EQ(alert->buttonTitleAtIndex(0), NSLocalizedString("Sure"));
      shoot("search-nothing-found-alert");
      tapAlertButton(NSLocalizedString("Sure"));
    }
    EXPECT_TRUE(screen->is_BtnReSearch());
    EXPECT_EQ(screen->ZVLabSearch()->text(), NSLocalizedString("s_nofound"));
    EXPECT_FALSE(screen->noFoundimg()->isHidden());
    EXPECT_EQ(screen->noFoundimg()->center(), CGPointMake(160, 240));
    EXPECT_TRUE(screen->roundView()->isHidden());
    EXPECT_TRUE(screen->SearchRoundView2()->isHidden());
    EXPECT_EQ(screen->ZVBtnSearch()->titleForState(UIControlStateNormal), NSLocalizedString("s_reSearch"));
    if (!c.coveredByAnother) shoot("search-nothing-found");
  }
}

TEST_F(SearchStates, SearchAgainStartsAFreshScanAndNoReconnectionTimer) {
  open();
  search();
  Clock::advance(9.0);
  tapAlertButton(NSLocalizedString("Sure"));
  ASSERT_TRUE(screen->is_BtnReSearch());

  // A remembered vehicle does not start the timer in the search-again state.
  NSUserDefaults::standardUserDefaults()->setObject("0000-remembered", "zv_ble_identifier");
  nav()->pushViewController(std::make_shared<UIViewController>(), false);
  Clock::advance(0.1);
  nav()->popViewControllerAnimated(false);
  Clock::advance(0.1);
  EXPECT_FALSE(screen->autoConnectTimer());

  // The vehicles come into range; search again finds them.
  installVehicles();
  search();
  EXPECT_TRUE(screen->noFoundimg()->isHidden());
  EXPECT_EQ(screen->ZVLabSearch()->text(), NSLocalizedString("s_searching"));
  Clock::advance(9.0);
  EXPECT_EQ(screen->peripheralArray()->size(), 5u);
  EXPECT_FALSE(screen->is_BtnReSearch());
  EXPECT_TRUE(screen->noFoundimg()->isHidden());
  EXPECT_TRUE(shown(screen->ZVSearchTableView()));
}

TEST_F(SearchStates, TapOnTheInnerRingStopsWaitingForTheScan) {
  struct Case {
    const char* name;
    bool vehicles;
  };
  for (const Case c : {Case{"with vehicles", true}, Case{"without", false}}) {
    SCOPED_TRACE(c.name);
    if (c.vehicles) installVehicles();
    open();
    search();
    Clock::advance(2.0);  // the radar has shrunk to the middle
    auto inner = screen->SearchRoundView2();
    ASSERT_TRUE(shown(inner));
    EXPECT_DOUBLE_EQ(scaleOf(inner), 0.3);
    tapAt(CGPointMake(160 + 40, 240 + 40));
    Clock::advance(0.1);
    EXPECT_TRUE(inner->isHidden());
    EXPECT_TRUE(screen->roundView()->isHidden());
    EXPECT_EQ(scaleOf(screen->ZVBtnSearch()), 1);
    EXPECT_EQ(screen->ZVBtnSearch()->titleForState(UIControlStateNormal), NSLocalizedString("s_reSearch"));
    EXPECT_EQ(screen->is_BtnReSearch(), !c.vehicles);
    EXPECT_EQ(screen->noFoundimg()->isHidden(), c.vehicles);
    EXPECT_EQ(screen->ZVSearchTableView()->isHidden(), !c.vehicles);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    if (c.vehicles) shoot("search-paused-list");
    vehicles.clear();
    for (const auto& v : sim::installDefaultVehicles()) v->uninstall();
  }
}

TEST_F(SearchStates, ATapOnTheRingFartherThan150PointsFromTheMiddleDoesNothing) {
  installVehicles();
  open();
  search();
  Clock::advance(2.0);
  auto inner = screen->SearchRoundView2();
  // The ring at its full size reaches past 150 points from the middle.
  inner->setTransform(CGAffineTransformIdentity);
  tapAt(CGPointMake(160 - 110, 240 - 110));  // 156 points away
  Clock::advance(0.1);
  EXPECT_FALSE(inner->isHidden());
  EXPECT_EQ(screen->ZVLabSearch()->text(), NSLocalizedString("s_searching"));
  EXPECT_EQ(scaleOf(screen->ZVBtnSearch()), 0);
  tapAt(CGPointMake(160 - 100, 240 - 100));  // 141 points away
  Clock::advance(0.1);
  EXPECT_TRUE(inner->isHidden());
}

// Low on the screen while the scan runs, and lifted after it, the list ends
// above the search button; what does not fit scrolls into view there.
TEST_F(SearchStates, TheListStaysAboveTheButtonAndScrolls) {
  installVehicles();
  open();
  search();
  Clock::advance(1.0);
  auto table = screen->ZVSearchTableView();
  ASSERT_TRUE(shown(table));
  ASSERT_EQ(table->numberOfRowsInSection(0), 5);
  // The button is scaled away while searching: its place is where it comes back.
  const CGFloat buttonPlace = UIScreen::mainScreen()->applicationFrame().size.height - 44;
  auto bottomInWindow = [](const std::shared_ptr<UIView>& v) {
    return CGRectGetMaxY(v->convertRectToView(v->bounds(), nullptr));
  };
  EXPECT_LE(bottomInWindow(table), buttonPlace);
  EXPECT_GT(table->frame().size.height, 0);
  // A finger pushes the list up: the last vehicle comes into view above the button.
  window->sendTouch(1, UITouchPhaseBegan, {160, bottomInWindow(table) - 5});
  for (int i = 1; i <= 10; ++i) {
    Clock::advance(0.03);
    window->sendTouch(1, UITouchPhaseMoved, {160, bottomInWindow(table) - 5 - 30.0 * i});
  }
  window->sendTouch(1, UITouchPhaseEnded, {160, bottomInWindow(table) - 305});
  Clock::advance(2);
  auto last = cellAt(4);
  ASSERT_TRUE(last);
  EXPECT_LE(bottomInWindow(last), bottomInWindow(table) + 0.5);

  // Lifted once the scan ends: all five rows, still above the button.
  Clock::advance(8.0);
  ASSERT_EQ(scaleOf(screen->ZVBtnSearch()), 1);
  const CGFloat buttonNow = CGRectGetMinY(screen->ZVBtnSearch()->convertRectToView(screen->ZVBtnSearch()->bounds(), nullptr));
  EXPECT_LE(bottomInWindow(table), buttonNow);
  EXPECT_GE(table->frame().size.height, 5 * ZVSearchDeviceVC::kRowHeight);
}

// The Chinese title carries its registered mark on its top edge: shrunk under
// the bar while searching, the whole of it stays in view.
TEST_F(SearchStates, TheChineseTitleAndItsMarkStayBelowTheBar) {
  NSUserDefaults::standardUserDefaults()->setObject(nlohmann::json::array({"zh-Hans-CN"}), "AppleLanguages");
  installVehicles();
  open();
  search();
  auto title = screen->titleView();
  ASSERT_EQ(title->subviews().size(), 1u);  // the mark
  const CGFloat barBottom = CGRectGetMaxY(nav()->navigationBar()->frame());
  for (const std::shared_ptr<UIView>& v : {std::shared_ptr<UIView>(title), title->subviews().front()}) {
    EXPECT_GE(CGRectGetMinY(v->convertRectToView(v->bounds(), nullptr)), barBottom);
  }
}

}  // namespace
}  // namespace zv::test
