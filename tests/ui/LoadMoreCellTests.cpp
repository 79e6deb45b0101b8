/*
 * Checks the shared object that hands out the load-more row of a table, and the row's text and
 * spinner in each state. A small data source stands in for a feed and asks the shared object for
 * its last row, passing two flags that the test changes between reloads. The same cell has to come
 * back from the table's reuse queue and be switched over completely.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/host/DesktopHost.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UITableView.h"
#include "ui/DataSingleton.h"
#include "ui/LoadingCell.h"

namespace {

// A feed of a few posts with the load-more row last.
struct Feed : UITableViewDataSource {
  // Both flags are read each time the last row is requested, so a change shows after the next
  // reloadData.
  bool over = false;
  bool loading = true;
  int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override { return 4; }
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath path) override {
    // Rows 0 to 2 are plain posts, built anew each time; row 3 is the one under test.
    if (path.row() == 3) {
      return DataSingleton::Instance()->getLoadMoreCell(table, over, "No more posts", NSLocalizedString("Loading"),
                                                        loading);
    }
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "post");
    cell->textLabel()->setText("Post " + std::to_string(path.row() + 1));
    return cell;
  }
};

// Gives null when the table has no cell for row 3 or when it is of another class, so callers
// assert on the result before using it.
std::shared_ptr<LoadingCell> loadMoreRow(const std::shared_ptr<UITableView>& table) {
  return std::dynamic_pointer_cast<LoadingCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0)));
}

}  // namespace

TEST(DataSingleton, OneInstanceAndASecondAllocGivesNothing) {
  auto shared = DataSingleton::Instance();
  ASSERT_TRUE(shared);
  EXPECT_EQ(DataSingleton::Instance(), shared);
  // Once the instance exists, allocating again yields null and not a second object.
  EXPECT_EQ(DataSingleton::allocWithZone(), nullptr);

  zv::ResetHooks::runAll();  // a fresh process: the first alloc makes the instance
  auto first = DataSingleton::allocWithZone();
  ASSERT_TRUE(first);
  // The instance made by the direct allocation becomes the shared one, so both ways in lead to the
  // same object whichever is used first.
  EXPECT_EQ(DataSingleton::Instance(), first);
  EXPECT_EQ(DataSingleton::allocWithZone(), nullptr);
}

TEST(DataSingleton, TheLoadMoreRowShowsLoadingOrNothingMore) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  window->makeKeyAndVisible();
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480), UITableViewStylePlain);
  auto feed = std::make_shared<Feed>();
  table->setDataSource(feed);
  window->addSubview(table);
  table->reloadData();
  // Cells come into being during layout, so without this pass there might be no row to look up.
  window->layoutIfNeeded();
  Clock::advance(0.1);

  auto row = loadMoreRow(table);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->reuseIdentifier(), LoadingCell::kReuseIdentifier);
  EXPECT_EQ(row->lbl()->text(), NSLocalizedString("Loading"));
  EXPECT_TRUE(row->loading()->isAnimating());
  EXPECT_FALSE(row->loading()->isHidden());
  // The text is centred, the spinner just before it.
  EXPECT_NEAR(CGRectGetMidX(row->lbl()->frame()), 160, 1);
  // The spinner's right edge may touch the text's left edge but not pass it.
  EXPECT_LE(CGRectGetMaxX(row->loading()->frame()), row->lbl()->frame().origin.x);
  zv::saveScreenshot("load-more-row-loading", window);

  feed->over = true;
  table->reloadData();
  window->layoutIfNeeded();
  Clock::advance(0.1);
  auto over = loadMoreRow(table);
  ASSERT_TRUE(over);
  // Because the cell is the same object, the running spinner from the first state has to be
  // stopped and hidden explicitly.
  EXPECT_EQ(over, row) << "the row is reused";
  EXPECT_EQ(over->lbl()->text(), "No more posts");
  EXPECT_FALSE(over->loading()->isAnimating());
  EXPECT_TRUE(over->loading()->isHidden());
  zv::saveScreenshot("load-more-row-over", window);

  feed->over = false;
  feed->loading = false;
  // A null table has no reuse queue to take a cell from. With both flags false the row shows the
  // last text passed and the spinner rests. The old row is still held here, so the new cell cannot
  // happen to share its address.
  auto idle = DataSingleton::Instance()->getLoadMoreCell(nullptr, false, "No more posts", "Pull up for more", false);
  EXPECT_NE(idle, row) << "without a table the row is new";
  EXPECT_EQ(idle->lbl()->text(), "Pull up for more");
  EXPECT_FALSE(idle->loading()->isAnimating());
}
