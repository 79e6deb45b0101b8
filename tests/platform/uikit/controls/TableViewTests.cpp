/*
 * Drives a table view through its data source and delegate: cell reuse, selection, swipe to
 * delete, edits, scrolling to rows, headers and footers, and cell layout. A source holds the rows
 * and notes what the table asks and says; variants of it override one or two callbacks to turn a
 * feature on. A case fills the source first, then builds the table, then touches it or edits it.
 * For an edit the source changes before the table is told, since the table reads its counts from
 * there.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/uikit/controls/UITableView.h"

using namespace zv::test;

namespace {

// A list of sections of row titles, with a record of what the table asked and said.
struct Source : UITableViewDataSource, UITableViewDelegate {
  // Titles by section, then row. Both the counts and the cell texts come from here, so changing it
  // without telling the table puts the two out of step.
  std::vector<std::vector<std::string>> rows;
  // Delegate calls in order, with rows written as section.row: "select 1.0" is the first row of
  // the second section.
  std::vector<std::string> said;
  // The gap between the two counts is the number of cells that were reused.
  int cellsMade = 0, cellsAsked = 0;
  bool deletes = false;
  void commit(UITableView* t, NSIndexPath ip);

  int64_t numberOfSectionsInTableView(UITableView*) override { return static_cast<int64_t>(rows.size()); }
  int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t s) override {
    return static_cast<int64_t>(rows[static_cast<size_t>(s)].size());
  }
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* t, NSIndexPath ip) override {
    ++cellsAsked;
    auto cell = t->dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      ++cellsMade;
      cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "row");
    }
    // Set for new and reused cells alike, because a reused cell still shows the text of its former
    // row.
    cell->textLabel()->setText(rows[static_cast<size_t>(ip.section())][static_cast<size_t>(ip.row())]);
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath ip) override {
    said.push_back("select " + std::to_string(ip.section()) + "." + std::to_string(ip.row()));
  }
  void tableViewDidDeselectRowAtIndexPath(UITableView*, NSIndexPath ip) override {
    said.push_back("deselect " + std::to_string(ip.section()) + "." + std::to_string(ip.row()));
  }
};

// Overriding the commit callback is what makes rows deletable by swipe; with the plain Source the
// same swipe does nothing. The commit does what an app has to do: take the row out of its own data
// and then tell the table.
struct DeletingSource : Source {
  void tableViewCommitEditingStyle(UITableView* t, UITableViewCellEditingStyle style, NSIndexPath ip) override {
    said.push_back("commit " + std::to_string(static_cast<int>(style)) + " " + std::to_string(ip.row()));
    auto& sec = rows[static_cast<size_t>(ip.section())];
    // The data goes first. The table compares with the source when it deletes the row, and the old
    // count would still include it.
    sec.erase(sec.begin() + ip.row());
    t->deleteRowsAtIndexPaths({ip}, UITableViewRowAnimationFade);
  }
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView*, NSIndexPath) override {
    return "Remove";
  }
};

std::vector<std::string> numbered(int n, const std::string& prefix = "row ") {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

// The table is not built in SetUp but by make(), so that a test can fill the source and pick a
// style first. The source type is a parameter, which lets cases swap in other delegate behaviour
// with the same window and table.
template <class S = Source>
struct TableFixture : ::testing::Test {
  std::shared_ptr<UIWindow> window = makeKeyWindow();
  std::shared_ptr<S> source = std::make_shared<S>();
  std::shared_ptr<UITableView> table;
  void make(UITableViewStyle style = UITableViewStylePlain) {
    // 440 points hold exactly ten rows of the default 44, a number several cases count on.
    table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 440), style);
    table->setDataSource(source);
    table->setDelegate(source);
    window->addSubview(table);
    window->layoutIfNeeded();
  }
  // Gives "(none)" for a row without a live cell, such as one off screen, so a failed comparison
  // stays readable instead of reading through a null pointer.
  std::string textAt(NSIndexPath ip) {
    auto cell = table->cellForRowAtIndexPath(ip);
    return cell ? cell->textLabel()->text() : "(none)";
  }
};
using Table = TableFixture<>;
using DeletingTable = TableFixture<DeletingSource>;

}  // namespace

TEST_F(Table, AThousandRowsScrollWithOnlyTheVisibleCellsAlive) {
  source->rows = {numbered(1000)};
  make();
  EXPECT_EQ(table->contentSize().height, 44000);
  EXPECT_EQ(table->visibleCells().size(), 10u);  // 440 / 44
  EXPECT_EQ(textAt(NSIndexPath::indexPathForRow(0, 0)), "row 0");
  // Six quick flicks, each starting while the last one may still be coasting. The finger covers 6
  // * 360 = 2160 points at most, so getting past 5000 below takes the coasting as well.
  for (int i = 0; i < 6; ++i) {
    drag(window, {160, 400}, {160, 40}, 10, 0.1);
    Clock::advance(0.3);
  }
  Clock::advance(30);
  EXPECT_GT(table->contentOffset().y, 5000);
  auto rows = table->indexPathsForVisibleRows();
  ASSERT_FALSE(rows.empty());
  // Ten full rows fit, and an offset between two rows shows parts of one more.
  EXPECT_LE(rows.size(), 11u);
  // Cells shown are those of the rows on screen, with their own texts.
  int64_t first = static_cast<int64_t>(table->contentOffset().y / 44);
  EXPECT_EQ(rows.front().row(), first);
  EXPECT_EQ(textAt(rows.front()), "row " + std::to_string(first));
  // Reuse: only about a screenful of cells was ever made.
  EXPECT_LE(source->cellsMade, 13);
  EXPECT_GT(source->cellsAsked, 100);
  EXPECT_LE(table->reusableCellCount(), 3u);
  size_t cellsInTree = 0;
  for (const auto& v : table->subviews()) cellsInTree += std::dynamic_pointer_cast<UITableViewCell>(v) != nullptr;
  // Cells waiting for reuse must be out of the view tree, or the table would hold more cells than
  // rows on screen.
  EXPECT_EQ(cellsInTree, rows.size());
}

TEST_F(Table, TappingARowSelectsItAndTheDelegateHears) {
  source->rows = {numbered(3), numbered(2, "b ")};
  make();
  // The middle of row 1: rows are 44 high, and the sections have no titles that would take up
  // space.
  tap(window, {100, 44 + 22});
  EXPECT_EQ(source->said, (std::vector<std::string>{"select 0.1"}));
  EXPECT_EQ(table->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(1, 0));
  EXPECT_TRUE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0))->isSelected());
  // Three rows of the first section come before it, so 3 * 44 + 22 = 154 is the middle of the
  // first row of section 1.
  tap(window, {100, 3 * 44 + 22});
  // The old row is given up before the new one is announced.
  EXPECT_EQ(source->said, (std::vector<std::string>{"select 0.1", "deselect 0.1", "select 1.0"}));
  // Deselecting in code tells nobody.
  table->deselectRowAtIndexPath(NSIndexPath::indexPathForRow(0, 1), true);
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
  EXPECT_EQ(source->said.size(), 3u);
  table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0), false, UITableViewScrollPositionNone);
  EXPECT_EQ(source->said.size(), 3u);
  EXPECT_TRUE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0))->isSelected());
  // A drag over rows selects nothing.
  source->said.clear();
  drag(window, {100, 30}, {100, 150}, 10, 0.5);
  Clock::advance(2);
  EXPECT_TRUE(source->said.empty());
  // Neither axis may turn a drag into a selection: the touch has moved too far to be a tap, even
  // though the table does not scroll.
  drag(window, {20, 30}, {200, 34}, 10, 0.5);  // sideways, which the table does not scroll
  Clock::advance(2);
  EXPECT_TRUE(source->said.empty());
  // No selection when the table allows none.
  table->setAllowsSelection(false);
  tap(window, {100, 22});
  EXPECT_TRUE(source->said.empty());
}

TEST_F(DeletingTable, SwipeToDeleteShowsTheButtonAndCommits) {
  source->rows = {numbered(5)};
  make();
  // A swipe to the left of 130 points, starting in the middle of row 1. The 4 points of vertical
  // drift must not make it a scroll.
  drag(window, {250, 66}, {120, 70}, 8, 0.2);
  ASSERT_EQ(table->indexPathShowingDeleteConfirmation(), NSIndexPath::indexPathForRow(1, 0));
  auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
  ASSERT_TRUE(cell->showingDeleteConfirmation());
  EXPECT_EQ(table->contentOffset().y, 0);  // the sideways swipe did not scroll
  CGPoint button = centerInWindow(cell->deleteConfirmationButton());
  // The centre of the button lies within the strip at the right edge, so the button has really
  // slid into view.
  EXPECT_GT(button.x, 320 - UITableViewCell::kDeleteButtonWidth);
  tap(window, button);
  // The first number is the editing style, 1 for delete, and the second is the row.
  EXPECT_EQ(source->said, (std::vector<std::string>{"commit 1 1"}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);
  // The rows below move up, so what was row 2 is now at index 1.
  EXPECT_EQ(textAt(NSIndexPath::indexPathForRow(1, 0)), "row 2");
  EXPECT_FALSE(table->indexPathShowingDeleteConfirmation().has_value());
  // Lets the delete animation finish before the next swipe.
  Clock::advance(1);

  // A tap elsewhere while the button shows only puts the row back.
  drag(window, {250, 22}, {120, 22}, 8, 0.2);
  ASSERT_TRUE(table->indexPathShowingDeleteConfirmation().has_value());
  tap(window, {100, 120});
  EXPECT_FALSE(table->indexPathShowingDeleteConfirmation().has_value());
  // Still the single commit from before: the tap on another row neither deletes nor selects.
  EXPECT_EQ(source->said.size(), 1u);
}

// The same swipe as in the delete case, on a source that does not override the commit callback.
TEST_F(Table, NoSwipeToDeleteWithoutCommit) {
  source->rows = {numbered(5)};
  make();
  drag(window, {250, 66}, {120, 70}, 8, 0.2);
  EXPECT_FALSE(table->indexPathShowingDeleteConfirmation().has_value());
}

TEST_F(Table, InsertDeleteAndReloadKeepCellsInStep) {
  source->rows = {numbered(4)};
  make();
  // Kept to compare by pointer after the insert, which tells a moved cell from a new one with the
  // same text.
  auto cell2 = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0));
  table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0), false, UITableViewScrollPositionNone);
  source->rows[0].insert(source->rows[0].begin(), "new");
  table->insertRowsAtIndexPaths({NSIndexPath::indexPathForRow(0, 0)}, UITableViewRowAnimationAutomatic);
  EXPECT_EQ(textAt(NSIndexPath::indexPathForRow(0, 0)), "new");
  EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0)), cell2);  // moved, not remade
  // The selection belongs to the row, not to the index: with one row put in front, 3 becomes 4.
  EXPECT_EQ(table->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(4, 0));
  Clock::advance(1);
  // Once the insert animation has run, the new cell must be fully opaque.
  EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0))->alpha(), 1);

  // Index 1 is the former "row 0", pushed down by the insert.
  source->rows[0][1] = "changed";
  table->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(1, 0)}, UITableViewRowAnimationNone);
  EXPECT_EQ(textAt(NSIndexPath::indexPathForRow(1, 0)), "changed");

  source->rows.push_back(numbered(2, "s1 "));
  table->insertSections(NSIndexSet::indexSetWithIndex(1), UITableViewRowAnimationFade);
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(textAt(NSIndexPath::indexPathForRow(1, 1)), "s1 1");
  source->rows.erase(source->rows.begin());
  table->deleteSections(NSIndexSet::indexSetWithIndex(0), UITableViewRowAnimationFade);
  EXPECT_EQ(textAt(NSIndexPath::indexPathForRow(0, 0)), "s1 0");
  // The selected row was in the deleted section, so the selection goes with it and does not pass
  // to the section that takes its index.
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());

  // A data source that went out of step with the table does not crash it.
  source->rows = {numbered(1)};
  // The table knows two rows, the source now has one, and row 5 exists in neither. The count
  // afterwards is the source's.
  table->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(5, 0)}, UITableViewRowAnimationFade);
  EXPECT_EQ(table->numberOfRowsInSection(0), 1);
  table->reloadData();
  EXPECT_EQ(table->visibleCells().size(), 1u);
}

TEST_F(Table, ScrollToRowAndIndexPathLookups) {
  source->rows = {numbered(100)};
  make();
  table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(50, 0), UITableViewScrollPositionTop, false);
  EXPECT_EQ(table->contentOffset().y, 50 * 44);
  table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(99, 0), UITableViewScrollPositionTop, true);
  Clock::advance(1);
  // Putting row 99 at the top would need 99 * 44 = 4356, but the last offset is 4400 - 440 = 3960.
  EXPECT_EQ(table->contentOffset().y, 100 * 44 - 440);  // never past the end
  table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(20, 0), UITableViewScrollPositionMiddle, false);
  // The middle of row 20 is at 20 * 44 + 22 = 902; less half the view height of 220 that gives
  // 682.
  EXPECT_EQ(table->contentOffset().y, 20 * 44 + 22 - 220);
  auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(20, 0));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(table->indexPathForCell(cell), NSIndexPath::indexPathForRow(20, 0));
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 20 * 44 + 1}), NSIndexPath::indexPathForRow(20, 0));
  // The rows end at 4400, so a point at 4405 belongs to none.
  EXPECT_FALSE(table->indexPathForRowAtPoint({10, 100 * 44 + 5}).has_value());
  // At offset 682 the rows shown run from 15 to 25. Row 90 exists but has no cell.
  EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(90, 0)), nullptr);
}

namespace {
// Lets a test set header heights by section. A section missing from the map answers with the
// automatic height, which leaves the choice to the table; section 1 alone has a title. The first
// row of a section is 60 high to show that row heights are asked for one by one.
struct HeaderSource : Source {
  std::map<int64_t, CGFloat> headerHeights;
  CGFloat tableViewHeightForHeaderInSection(UITableView*, int64_t s) override {
    auto it = headerHeights.find(s);
    return it == headerHeights.end() ? UITableViewAutomaticDimension : it->second;
  }
  std::string tableViewTitleForHeaderInSection(UITableView*, int64_t s) override {
    return s == 1 ? "Titled" : "";
  }
  CGFloat tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath ip) override { return ip.row() == 0 ? 60 : 44; }
};
using HeaderTable = TableFixture<HeaderSource>;
}  // namespace

TEST_F(HeaderTable, GroupedHeaderHeightsZeroMeansDefaultTinyHides) {
  source->rows = {numbered(2), numbered(2), numbered(2)};
  // Three ways to answer in a grouped table: 0 for section 0 counts as no answer and gives the
  // default height, section 1 falls back to the automatic height for a title, and the tiny 0.01
  // for section 2 is taken as it is. The tiny value is thus the way to hide a header here.
  source->headerHeights = {{0, 0}, {2, 0.01}};
  make(UITableViewStyleGrouped);
  EXPECT_EQ(table->rectForHeaderInSection(0).size.height, UITableView::kGroupedHeaderHeight);
  EXPECT_EQ(table->rectForHeaderInSection(1).size.height, UITableView::kGroupedTitledHeaderHeight);
  EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(2).size.height, 0.01);
  EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).size.height, 60);
  auto header = table->headerViewForSection(1);
  ASSERT_NE(header, nullptr);
  auto label = std::dynamic_pointer_cast<UILabel>(header->subviews().front());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Titled");
}

TEST_F(HeaderTable, PlainHeadersZeroHidesAndTitlesShow) {
  source->rows = {numbered(2), numbered(2)};
  source->headerHeights = {{0, 0}};
  make(UITableViewStylePlain);
  // Unlike in a grouped table, 0 is taken literally in a plain one and the header goes away.
  EXPECT_EQ(table->rectForHeaderInSection(0).size.height, 0);
  EXPECT_EQ(table->rectForHeaderInSection(1).size.height, UITableView::kPlainHeaderHeight);
  // Two sections of 60 + 44 make 208, plus the one header that is left.
  EXPECT_EQ(table->contentSize().height, 2 * (60 + 44) + UITableView::kPlainHeaderHeight);
}

namespace {
// A header view of the delegate's own whose first subview is a label.
struct LabelledHeaderSource : Source {
  // One view is handed out for whichever section asks, so this source suits a table with a single
  // section.
  std::shared_ptr<UIView> header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 120));
  std::shared_ptr<UILabel> name = std::make_shared<UILabel>(CGRectMake(20, 18, 100, 20));
  LabelledHeaderSource() { header->addSubview(name); }
  std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView*, int64_t) override { return header; }
  CGFloat tableViewHeightForHeaderInSection(UITableView*, int64_t) override { return 120; }
};
using LabelledHeaderTable = TableFixture<LabelledHeaderSource>;
}  // namespace

// The table lays out the label of a title it made itself, never a label of
// the delegate's header view.
TEST_F(LabelledHeaderTable, ADelegatesHeaderKeepsItsLabelsWhereTheyAre) {
  source->rows = {numbered(2)};
  for (UITableViewStyle style : {UITableViewStylePlain, UITableViewStyleGrouped}) {
    make(style);
    // Forces another round of layout on a header that is already in place, as this is where a
    // table that mistook the label for its own would move it.
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(table->headerViewForSection(0), source->header);
    EXPECT_EQ(source->name->frame(), CGRectMake(20, 18, 100, 20));
    // The next turn builds a second table in the same window and hands it the same header view.
    table->removeFromSuperview();
  }
}

TEST_F(Table, TableHeaderFooterAndFillerSeparators) {
  source->rows = {numbered(3)};
  make();
  // Plain without a footer: separators go on below the last row.
  EXPECT_GT(table->fillerSeparatorCount(), 0u);
  // A footer turns the filler lines off even when it has no size.
  table->setTableFooterView(std::make_shared<UIView>(CGRectZero));
  table->layoutIfNeeded();
  EXPECT_EQ(table->fillerSeparatorCount(), 0u);
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, 10, 100));
  table->setTableHeaderView(header);
  // The table stretches its header to its own width and keeps the height: 10 by 100 becomes 320 by
  // 100.
  EXPECT_EQ(header->frame(), CGRectMake(0, 0, 320, 100));
  // The header pushes the rows down by its height, and the content grows by the same 100.
  EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).origin.y, 100);
  EXPECT_EQ(table->contentSize().height, 100 + 3 * 44);
  table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
  // With the footer gone the filler lines would return, so the zero below comes from the separator
  // style alone.
  table->setTableFooterView(nullptr);
  table->layoutIfNeeded();
  EXPECT_EQ(table->fillerSeparatorCount(), 0u);
}

TEST(UITableViewCell, StylesLayOutTheirLabels) {
  auto subtitle = std::make_shared<UITableViewCell>(UITableViewCellStyleSubtitle, "s");
  subtitle->setFrame(CGRectMake(0, 0, 320, 60));
  subtitle->textLabel()->setText("Title");
  subtitle->detailTextLabel()->setText("Detail");
  subtitle->layoutIfNeeded();
  EXPECT_LT(CGRectGetMaxY(subtitle->textLabel()->frame()), CGRectGetMaxY(subtitle->detailTextLabel()->frame()));
  EXPECT_EQ(subtitle->textLabel()->frame().origin.x, subtitle->detailTextLabel()->frame().origin.x);

  auto value1 = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "v");
  value1->setFrame(CGRectMake(0, 0, 320, 44));
  value1->textLabel()->setText("Speed");
  value1->detailTextLabel()->setText("20 km/h");
  value1->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
  value1->layoutIfNeeded();
  // Here the detail stands to the right of the title, not below it as in the subtitle style.
  EXPECT_GT(value1->detailTextLabel()->frame().origin.x, CGRectGetMaxX(value1->textLabel()->frame()));
  // The accessory takes its room from the content view, so the labels inside do not run under it.
  EXPECT_LT(value1->contentView()->frame().size.width, 320);

  auto plain = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "d");
  // The default style has no second label, so callers must be ready for null.
  EXPECT_EQ(plain->detailTextLabel(), nullptr);
  auto custom = std::make_shared<UIView>(CGRectMake(0, 0, 51, 31));
  plain->setFrame(CGRectMake(0, 0, 320, 44));
  plain->setAccessoryView(custom);
  plain->layoutIfNeeded();
  EXPECT_EQ(custom->superview(), plain);
  // A custom accessory keeps a margin of 15 to the right edge, which puts its far side at 305.
  EXPECT_EQ(CGRectGetMaxX(custom->frame()), 320 - 15);
}

namespace {
// Titles every section, so that several header views compete for the top of the table's subviews.
struct TitledSource : Source {
  std::string tableViewTitleForHeaderInSection(UITableView*, int64_t s) override { return "Group " + std::to_string(s); }
};
using TitledTable = TableFixture<TitledSource>;
}  // namespace

TEST_F(TitledTable, SeveralSectionTitlesSettleAboveTheCells) {
  source->rows = {numbered(2), numbered(2), numbered(2)};
  make(UITableViewStyleGrouped);
  Clock::advance(0.1);  // returns: the layout settles instead of restacking the titles forever
  const auto& subs = table->subviews();
  // Guards the subtraction below, which would wrap around for a shorter list since size_t has no
  // negative values.
  ASSERT_GE(subs.size(), 3u);
  // The three titles lie above every cell, in section order.
  std::vector<std::string> top;
  // Later subviews are drawn above earlier ones, so the last three are the topmost.
  for (size_t i = subs.size() - 3; i < subs.size(); ++i) {
    ASSERT_FALSE(std::dynamic_pointer_cast<UITableViewCell>(subs[i]));
    auto label = std::dynamic_pointer_cast<UILabel>(subs[i]->subviews().front());
    // A header whose first subview is not a label adds an empty string, so the comparison fails
    // without reading through a null pointer.
    top.push_back(label ? label->text() : "");
  }
  EXPECT_EQ(top, (std::vector<std::string>{"Group 0", "Group 1", "Group 2"}));
}
