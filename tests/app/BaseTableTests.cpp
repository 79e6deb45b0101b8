/*
 * Drives a table screen with simulated finger drags and checks which loads they cause. A small
 * list subclass records the flag of each load instead of fetching anything, and the fixture puts a
 * root screen in place so that lists can be pushed on its navigation stack. Time moves only
 * through Clock, so a test must advance it after a drag before it looks for the load.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ZVBaseTableVC.h"
#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/kits/refresh/RefreshKit.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/AppWindowTest.h"

namespace {

class ListVC : public ZVBaseTableVC {
 public:
  // Shared, so that a test can keep the record and read it after the screen itself is gone.
  std::shared_ptr<std::vector<bool>> loads = std::make_shared<std::vector<bool>>();
  int64_t rows = 30;
  void viewDidLoad() override {
    ZVBaseTableVC::viewDidLoad();
    tableView()->setExtraCellLineHidden();
    addRefreashHeader(true, true);
  }
  // Pulling down records true and pulling up records false. Nothing ends the refresh here, so a
  // test must call endRefreshing itself.
  void loadNewData(bool isRefresh) override { loads->push_back(isRefresh); }
  int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override { return rows; }
};

struct TableTest : zv::test::AppWindowTest {
  void SetUp() override {
    AppWindowTest::SetUp();
    ZVHelper::setRootVC(std::make_shared<zv::test::TopScreen>());
  }

  // A slow vertical drag in the middle of the screen.
  void dragVertically(CGFloat fromY, CGFloat toY) {
    window->sendTouch(1, UITouchPhaseBegan, {160, fromY});
    for (int i = 1; i <= 20; ++i) {
      Clock::advance(0.05);
      // Twenty equal steps: from 150 to 400 each moves 12.5 points in 0.05 s, and the last lands
      // exactly on toY.
      window->sendTouch(1, UITouchPhaseMoved, {160, fromY + (toY - fromY) * i / 20});
    }
    window->sendTouch(1, UITouchPhaseEnded, {160, toY});
  }
};

}  // namespace

TEST_F(TableTest, PullingTheTableDownRefreshesAndPullingUpLoadsMore) {
  auto list = std::make_shared<ListVC>();
  nav()->pushViewController(list, false);
  auto table = list->tableView();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->superview(), list->view());
  EXPECT_EQ(table->frame(), list->view()->bounds());
  EXPECT_TRUE(table->tableFooterView());  // no filler lines below the rows
  ASSERT_TRUE(list->refreshHeader() && list->refreshFooter());

  dragVertically(150, 400);
  Clock::advance(1);
  EXPECT_EQ(*list->loads, (std::vector<bool>{true}));
  EXPECT_TRUE(list->refreshHeader()->isRefreshing());
  list->refreshHeader()->endRefreshing();
  Clock::advance(1);

  // Starts at the end of the 30 rows, so that the upward drag pulls past the last row instead of
  // just scrolling through the list.
  table->setContentOffset(table->maximumContentOffset());
  dragVertically(400, 150);
  Clock::advance(1);
  EXPECT_EQ(*list->loads, (std::vector<bool>{true, false}));

  // A short list can still be pulled.
  list->refreshFooter()->endRefreshing();
  list->rows = 2;
  table->reloadData();
  Clock::advance(1);
  dragVertically(150, 400);
  Clock::advance(1);
  EXPECT_EQ(list->loads->size(), 3u);
}

TEST_F(TableTest, TheTableIsMadeOnceAlsoWhenAskedForBeforeTheViewLoads) {
  auto list = std::make_shared<ListVC>();
  auto table = list->tableView();  // loads the view, whose viewDidLoad asks for the table too
  EXPECT_EQ(list->tableView(), table);
  size_t tables = 0;
  // Counts the tables in the view itself, because a second one could be added there while the
  // getter still returned the first.
  for (const auto& view : list->view()->subviews()) {
    if (std::dynamic_pointer_cast<ZVBaseTableView>(view)) ++tables;
  }
  EXPECT_EQ(tables, 1u);
  EXPECT_TRUE(list->refreshHeader());
}

TEST_F(TableTest, AScreenClosedWhileItsRefreshStartsIsNotCalled) {
  auto list = std::make_shared<ListVC>();
  auto loads = list->loads;
  nav()->pushViewController(list, false);
  dragVertically(150, 400);
  ASSERT_TRUE(list->refreshHeader()->isRefreshing());
  nav()->popViewControllerAnimated(false);
  std::weak_ptr<ListVC> weak = list;
  // The test's own reference was the last one left after the pop. If the table, the header or a
  // pending call held the screen strongly, the weak pointer would not expire.
  list.reset();
  EXPECT_TRUE(weak.expired());
  // Gives the delayed load call time to come due; the header was already refreshing, yet no load
  // may be recorded for the closed screen.
  Clock::advance(1);
  EXPECT_TRUE(loads->empty());

  // The same screen left open gets its call.
  auto open = std::make_shared<ListVC>();
  nav()->pushViewController(open, false);
  dragVertically(150, 400);
  Clock::advance(1);
  EXPECT_EQ(open->loads->size(), 1u);
}
