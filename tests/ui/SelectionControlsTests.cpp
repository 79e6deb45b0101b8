/*
 * Exercises the selection controls mostly the way a finger does: a view goes into the fixture's
 * window, a touch is sent, and frames, colours and delegate calls are compared with numbers worked
 * out by hand. Small recorders stand in as delegates and append what they are told, so a call too
 * many fails as surely as a missing one. Layout is forced, or the clock moved on, before a
 * geometry or colour that depends on it is read. The last test checks nothing by itself; it
 * composes a page and takes pictures of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "common/NSString+Helper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/HxStarRateView.h"
#include "ui/VrrUISegmentedControl.h"
#include "ui/ZVSelectCollectionViewCell.h"
#include "ui/ZVSelectView.h"
#include "ui/ZVSuspensionTableView.h"
#include "ui/ZVTipView.h"

using zv::test::KitWindowTest;

namespace {

// Keeps the told indexes in order of arrival. The tests own it through a shared_ptr, because the
// control does not keep its delegate alive.
struct SegmentRecorder : VrrUISegmentedControlDelegate {
  std::vector<int64_t> changes;
  void uisegumentSelectionChange(int64_t index) override { changes.push_back(index); }
};

// Percent is a fraction from 0 to 1, not a count of stars; the sender is ignored.
struct StarRecorder : HxStarRateViewDelegate {
  std::vector<double> changes;
  void starRateView(HxStarRateView*, double percent) override { changes.push_back(percent); }
};

// Choices and the check box report through the same method, so both the index and the state of the
// box are stored for each call.
struct TipRecorder : ZVTipViewDelegate {
  struct Call {
    int64_t index;
    bool check;
  };
  std::vector<Call> calls;
  // Off at first, so that the tip stays in the window over several taps of one test.
  bool removeOnChoice = false;
  void segmentControl(int64_t index, bool isCheck, ZVTipView* tip) override {
    calls.push_back({index, isCheck});
    // Runs after the push, so the call is on record before the tip leaves the window from inside
    // its own callback. A negative index is recorded but removes nothing.
    if (removeOnChoice && index >= 0) tip->removeFromSuperview();
  }
};

}  // namespace

using SegmentedControlTest = KitWindowTest;

// Three titles share 300 points, so a segment is 100 wide. The buttons are 38 high because the
// underline takes the lowest 2 of the 40 points. The underline is half a segment wide and centred:
// (100 - 50) / 2 = 25.
TEST_F(SegmentedControlTest, SegmentsUnderlineAndTaps) {
  auto control = VrrUISegmentedControl::initWithFrame(CGRectMake(10, 100, 300, 40));
  window->addSubview(control);
  auto recorder = std::make_shared<SegmentRecorder>();
  control->setDelegate(recorder);
  control->AddSegumentArray({"Details", "Specs", "Comments"});
  // Fatal on purpose: the loop and the taps below index the buttons without a further check.
  ASSERT_EQ(control->ButtonArray().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(control->ButtonArray()[i]->frame(), CGRectMake(100 * i, 0, 100, 38)) << i;
    EXPECT_EQ(control->ButtonArray()[i]->tag(), i);
  }
  // The underline sits centred under segment 0 on the bottom edge.
  EXPECT_EQ(control->underline()->frame(), CGRectMake(25, 38, 50, 2));
  EXPECT_TRUE(isEqualColor(control->ButtonArray()[0]->currentTitleColor(), control->selectColor()));

  tapView(control->ButtonArray()[2]);
  EXPECT_EQ(recorder->changes, std::vector<int64_t>{2});
  // The underline slides for this long, so time has to pass before its resting place is read: 2 *
  // 100 + 25 = 225. The delegate check above needs no wait.
  Clock::advance(VrrUISegmentedControl::kSlideDuration);
  EXPECT_EQ(control->underline()->frame(), CGRectMake(225, 38, 50, 2));
  EXPECT_TRUE(isEqualColor(control->ButtonArray()[2]->currentTitleColor(), control->selectColor()));
  EXPECT_TRUE(isEqualColor(control->ButtonArray()[0]->currentTitleColor(), control->titleColor()));

  tapView(control->ButtonArray()[2]);  // already selected: no change to tell
  control->selectTheSegument(1);       // in code: not told
  control->selectTheSegument(7);       // out of range: nothing
  EXPECT_EQ(recorder->changes, std::vector<int64_t>{2});
  // Index 1 shows two things: the selection made in code did take effect though nobody was told,
  // and the later 7 neither cleared it nor was clamped to the last segment.
  EXPECT_EQ(control->selectedSegment(), 1);
}

TEST_F(SegmentedControlTest, HoldsItsDelegateWeaklyAndTakesNoSegments) {
  auto control = VrrUISegmentedControl::initWithFrame(CGRectMake(0, 100, 300, 40));
  window->addSubview(control);
  auto recorder = std::make_shared<SegmentRecorder>();
  std::weak_ptr<SegmentRecorder> weak = recorder;
  control->setDelegate(recorder);
  control->AddSegumentArray({"A", "B"});
  // The test held the only strong reference it knows of, so the weak pointer expires here unless
  // the control took one too.
  recorder.reset();
  EXPECT_TRUE(weak.expired()) << "the control keeps no delegate alive";
  tapView(control->ButtonArray()[1]);  // no delegate: still selects
  EXPECT_EQ(control->selectedSegment(), 1);

  // An empty list replaces the two buttons. Sharing the width among no segments would divide by
  // zero, so the segment width is expected to be 0 and the underline hidden.
  control->AddSegumentArray({});
  EXPECT_TRUE(control->ButtonArray().empty());
  EXPECT_TRUE(control->underline()->isHidden());
  EXPECT_EQ(control->segmentWidth(), 0);
}

using StarRateTest = KitWindowTest;

// The view is 100 points wide with five stars, so one star covers 20 points. With whole stars a
// tap rounds up to the end of the star it hits; with part stars the fraction is simply x / 100.
TEST_F(StarRateTest, TapsGiveWholeOrPartStars) {
  struct Case {
    CGFloat x;
    bool incomplete;
    double percent;
  };
  // Whole stars: 31 / 20 = 1.55 rounds up to 2 of 5, or 0.4. The edge matters: 20 is exactly one
  // star and gives 0.2, while 21 already counts as two. At 0 nothing is rounded up, so a rating of
  // zero can be reached.
  const std::vector<Case> cases = {
      {31, false, 0.4}, {31, true, 0.31}, {0, false, 0}, {0, true, 0}, {99, false, 1}, {20, false, 0.2},
      {21, false, 0.4}, {50, true, 0.5},
  };
  for (const auto& c : cases) {
    auto stars = HxStarRateView::initWithFrame(CGRectMake(20, 100, 100, 20));
    window->addSubview(stars);
    stars->setAllowIncompleteStar(c.incomplete);
    // No case expects 0.8, so a tap that is ignored cannot pass by accident.
    stars->setScorePercent(0.8);
    // Touches are in window coordinates, hence the view's left edge of 20 is added; y 110 is its
    // middle.
    tap({20 + c.x, 110});
    EXPECT_NEAR(stars->scorePercent(), c.percent, 1e-6) << "x " << c.x << " incomplete " << c.incomplete;
    // The lit stars are shown by the width of the foreground view, which is read after layout:
    // 0.31 gives 31 points, while the height stays whole.
    stars->layoutIfNeeded();
    EXPECT_NEAR(stars->foregroundStarView()->frame().size.width, 100 * c.percent, 1e-4);
    EXPECT_EQ(stars->foregroundStarView()->frame().size.height, 20);
    // The next case puts a new view on the same spot, so this one has to go first.
    stars->removeFromSuperview();
  }
}

// Ratings outside 0 to 1 are clamped and NaN becomes 0. The delegate hears of a change in the
// stored value, not of each call to the setter.
TEST_F(StarRateTest, RatingIsClampedToldAndOnlyTakenWhenAllowed) {
  EXPECT_EQ(HxStarRateView::init(), nullptr);
  auto stars = HxStarRateView::initWithFrame(CGRectMake(0, 100, 100, 20));
  window->addSubview(stars);
  EXPECT_EQ(stars->numberOfStars(), 5);
  auto recorder = std::make_shared<StarRecorder>();
  stars->setDelegate(recorder);
  stars->setScorePercent(1.7);
  EXPECT_EQ(stars->scorePercent(), 1);
  stars->setScorePercent(std::nan(""));
  EXPECT_EQ(stars->scorePercent(), 0);
  stars->setScorePercent(-1);  // already 0: nothing to tell
  // The clamped 1.7 left no entry either, as fits a new view that already stands at 1. NaN's drop
  // to 0 is the one change told.
  EXPECT_EQ(recorder->changes, (std::vector<double>{0}));

  // Were selection allowed, x 50 would hit the third star (2.5 rounded up) and give 0.6.
  stars->setIsCanSelected(false);
  tap({50, 110});
  EXPECT_EQ(stars->scorePercent(), 0);

  // No stars at all: taps divide nothing.
  auto none = HxStarRateView::initWithFrame(CGRectMake(0, 200, 100, 20), 0);
  window->addSubview(none);
  // Read rather than assumed: the test only asks that the tap leaves the rating as it was.
  const double before = none->scorePercent();
  tap({50, 210});
  EXPECT_EQ(none->scorePercent(), before);
  none->layoutIfNeeded();
  // A NaN or infinite rating would spread into the foreground's frame, where it shows up here.
  EXPECT_TRUE(std::isfinite(none->foregroundStarView()->frame().size.width));
}

using SelectViewTest = KitWindowTest;

TEST_F(SelectViewTest, ChipsMeasureTheirTextAndPackFromTheLeft) {
  const std::vector<std::string> texts = {"Red", "Midnight blue", "Green", "A rather long option name", "XL"};
  std::vector<std::pair<std::string, int64_t>> chosen;
  // In the numbers after the texts, 10 is the gap between chips and between lines, and 14 is the
  // font size. The last three colours are the fill of a plain chip, the fill of the chosen one and
  // the text.
  auto select = ZVSelectView::initWithFrame(
      CGRectMake(0, 100, 320, 200), texts, 10, 14, UIColor::whiteColor(), UIColor::lightGrayColor(),
      UIColor::orangeColor(), UIColor::blackColor(),
      [&](const std::string& text, int64_t row) { chosen.emplace_back(text, row); });
  window->addSubview(select);
  // No height can be -1, so a callback that never ran fails at the check below.
  CGFloat height = -1;
  select->reloadFrame([&](CGFloat h) { height = h; });
  select->layoutIfNeeded();
  auto cv = select->collectionView();
  cv->layoutIfNeeded();
  ASSERT_EQ(cv->numberOfItemsInSection(0), 5);

  // Width: the text in the system font of the size, plus 30; height 30.
  CGFloat x = 5, y = 0;
  // Replays the packing by hand: start at the inset of 5, then go on by the chip's width plus 10.
  // A chip that would pass 320 - 5 = 315 starts a new line. At x 225 a chip 90 wide still fits,
  // ending at 315, but one 91 wide moves to x 5 and 40 points down.
  for (int64_t i = 0; i < 5; ++i) {
    const double w = NSStringHelper::autoLayoutWidthWithFontSize(texts[i], 14) + 30;
    auto cell = cv->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0));
    ASSERT_TRUE(cell) << i;
    // The tiny slack keeps a rounding error from wrapping a chip that ends exactly on the limit.
    if (x + w > 320 - 5 + 1e-6) {  // the next line
      x = 5;
      y += 30 + 10;
    }
    EXPECT_NEAR(cell->frame().origin.x, x, 1e-6) << texts[i];
    EXPECT_NEAR(cell->frame().origin.y, y, 1e-6) << texts[i];
    EXPECT_NEAR(cell->frame().size.width, w, 1e-6) << texts[i];
    EXPECT_EQ(cell->frame().size.height, 30);
    x += w + 10;
  }
  // Guards the test itself: if all names fitted on one line, the wrapping rule would go untested.
  EXPECT_GT(y, 0) << "the long name wraps";
  EXPECT_EQ(height, y + 30 + 10) << "the last line and the bottom inset";

  auto second = cv->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0));
  tapView(second);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], (std::pair<std::string, int64_t>{"Midnight blue", 1}));
  // The colours are read after a reload and a layout, and the cells are fetched again, since a
  // reload need not keep the cell objects taken earlier.
  select->collectReloadData();
  cv->layoutIfNeeded();
  EXPECT_TRUE(isEqualColor(cv->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0))->backgroundColor(),
                           UIColor::orangeColor()));
  EXPECT_TRUE(isEqualColor(cv->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0))->backgroundColor(),
                           UIColor::lightGrayColor()));
  // Dark text on the strong fill of the chosen chip is hard to read: white there.
  auto label = [&](int64_t item) {
    // The cast gives null for a missing cell or one of another class, and the caller asserts on
    // that before it uses the label.
    auto chip = std::dynamic_pointer_cast<ZVSelectCollectionViewCell>(
        cv->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)));
    return chip ? chip->contentLabel() : nullptr;
  };
  ASSERT_TRUE(label(1) && label(0));
  EXPECT_TRUE(isEqualColor(label(1)->textColor(), UIColor::whiteColor()));
  EXPECT_TRUE(isEqualColor(label(0)->textColor(), UIColor::blackColor()));

  // A pale fill keeps the text colour.
  auto pale = ZVSelectView::initWithFrame(CGRectMake(0, 320, 320, 60), {"S", "M"}, 10, 14, UIColor::whiteColor(),
                                          UIColor::whiteColor(), UIColor::colorWithRed(1, 0.93, 0.85, 1),
                                          UIColor::blackColor(), nullptr);
  window->addSubview(pale);
  pale->layoutIfNeeded();
  // This view was given no choice callback, so the tap also shows that choosing works without one.
  tapView(pale->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
  pale->collectReloadData();
  pale->collectionView()->layoutIfNeeded();
  auto paleChip = std::dynamic_pointer_cast<ZVSelectCollectionViewCell>(
      pale->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
  ASSERT_TRUE(paleChip);
  EXPECT_TRUE(isEqualColor(paleChip->contentLabel()->textColor(), UIColor::blackColor()));
}

// Works on a bare cell, without window or collection view. The size passed in becomes the label's
// frame, the first colour goes to the cell's background and the second to the text.
TEST(ZVSelectCollectionViewCell, ContentLooksLikeAChip) {
  ZVSelectCollectionViewCell cell;
  cell.setContent("M", {42, 30}, 13, UIColor::whiteColor(), UIColor::redColor());
  auto label = cell.contentLabel();
  EXPECT_EQ(label->frame(), CGRectMake(0, 0, 42, 30));
  EXPECT_EQ(label->text(), "M");
  EXPECT_TRUE(isEqualColor(label->textColor(), UIColor::redColor()));
  EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
  EXPECT_EQ(label->superview(), cell.contentView());
  EXPECT_EQ(cell.layer()->borderWidth(), 0.5);
  EXPECT_EQ(cell.layer()->cornerRadius(), 5);
  EXPECT_TRUE(isEqualColor(cell.backgroundColor(), UIColor::whiteColor()));
}

using SuspensionTableTest = KitWindowTest;

// The table is only as high as its rows, 3 * 64 = 192, although the view has 416 points. What is
// left below is the dimmed background, which closes the list when tapped.
TEST_F(SuspensionTableTest, RowsOfSixtyFourPointsThatDoNotScroll) {
  std::vector<int64_t> rows;
  auto list = ZVSuspensionTableView::initWithFrame(CGRectMake(0, 64, 320, 416), {"All", "Wheels", "Parts"},
                                                   [&](int64_t row) { rows.push_back(row); });
  window->addSubview(list);
  list->layoutIfNeeded();
  auto table = list->tableView();
  EXPECT_EQ(table->frame(), CGRectMake(0, 0, 320, 192));
  EXPECT_FALSE(table->isScrollEnabled());
  EXPECT_EQ(table->style(), UITableViewStyle::Grouped);
  table->layoutIfNeeded();
  auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "Wheels");
  EXPECT_NEAR(cell->frame().size.height, 64, 1e-6);
  tapView(cell);
  EXPECT_EQ(rows, std::vector<int64_t>{1});
  // Choosing a row only reports it; the list has to be still in the window for the background tap
  // that follows.
  EXPECT_EQ(list->superview(), window) << "the owner removes it";
  // Window y 400 is 400 - 64 = 336 inside the list, well below the last row's end at 192.
  tap({160, 400});  // the dimmed background below the rows
  EXPECT_EQ(list->superview(), nullptr);
}

using TipViewTest = KitWindowTest;

TEST_F(TipViewTest, ChoicesAndTheCheckBoxTellTheDelegate) {
  auto tip = ZVTipView::initWithTip("Navigation", "Which map shall guide you?", true, {"Maps", "Other maps"});
  auto recorder = std::make_shared<TipRecorder>();
  tip->setDelegate(recorder);
  window->addSubview(tip);
  window->layoutIfNeeded();
  const CGRect panel = tip->panel()->frame();
  EXPECT_TRUE(CGRectContainsRect(tip->bounds(), panel));
  ASSERT_EQ(tip->choiceButtons().size(), 2u);

  // Touch down paints the choice grey; lifting inside chooses it.
  auto second = tip->choiceButtons()[1];
  // Converting to a null view gives window coordinates, which sendTouch expects.
  const CGRect r = second->convertRectToView(second->bounds(), nullptr);
  // The touch is sent in two halves because the pressed colour can only be seen between them.
  window->sendTouch(1, UITouchPhaseBegan, {CGRectGetMidX(r), CGRectGetMidY(r)});
  EXPECT_FALSE(isEqualColor(second->backgroundColor(), UIColor::whiteColor()));
  window->sendTouch(1, UITouchPhaseEnded, {CGRectGetMidX(r), CGRectGetMidY(r)});
  ASSERT_EQ(recorder->calls.size(), 1u);
  EXPECT_EQ(recorder->calls[0].index, 1);
  EXPECT_FALSE(recorder->calls[0].check);

  // The box reports its new state straight away, without a choice. Removal is still switched off,
  // so the tip survives for the next tap.
  tapView(tip->checkBtn());
  ASSERT_EQ(recorder->calls.size(), 2u);
  EXPECT_EQ(recorder->calls[1].index, 1);
  EXPECT_TRUE(recorder->calls[1].check);
  EXPECT_TRUE(tip->checkBtn()->isSelected());

  recorder->removeOnChoice = true;
  tapView(tip->choiceButtons()[0]);
  // The test's own pointer keeps the tip alive after its removal, so its superview can still be
  // read.
  EXPECT_EQ(tip->superview(), nullptr) << "a delegate may remove the tip while told";
  EXPECT_EQ(recorder->calls.back().index, 0);
  // The tick made earlier travels with the later choice.
  EXPECT_TRUE(recorder->calls.back().check);
}

TEST_F(TipViewTest, ATapBesideThePanelClosesIt) {
  // With false as the third argument the given title makes no button, so the tip has no choices at
  // all.
  auto tip = ZVTipView::initWithTip("Tip", "Text", false, {"Unused"});
  window->addSubview(tip);
  EXPECT_TRUE(tip->choiceButtons().empty());
  tap({5, 5});
  EXPECT_EQ(tip->superview(), nullptr);
}

// Makes three pictures and holds no expectations of its own; each view is put in a state worth
// seeing before its picture is taken.
TEST_F(KitWindowTest, SelectionControlsOnAPage) {
  window->setBackgroundColor(UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1));
  const CGFloat W = window->bounds().size.width;
  auto control = VrrUISegmentedControl::initWithFrame(CGRectMake(0, 20, W, 44));
  control->AddSegumentArray({"Details", "Specs", "Comments"});
  control->selectTheSegument(1);
  window->addSubview(control);

  auto stars = HxStarRateView::initWithFrame(CGRectMake(20, 90, 150, 30));
  stars->setAllowIncompleteStar(true);
  stars->setScorePercent(0.7);
  window->addSubview(stars);
  auto small = HxStarRateView::initWithFrame(CGRectMake(200, 95, 100, 20));
  small->setScorePercent(0.4);
  window->addSubview(small);

  // Declared before it is assigned because the callback refers to it. The capture is by reference,
  // so the callback reads the pointer when a chip is tapped, by which time it is set.
  std::shared_ptr<ZVSelectView> select;
  select = ZVSelectView::initWithFrame(
      CGRectMake(0, 140, W, 120), {"Black", "Midnight blue", "Sand", "Racing green", "White", "Carbon grey"}, 10, 14,
      UIColor::whiteColor(), UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1),
      UIColor::colorWithRed(1, 102 / 255.0, 0, 1), UIColor::colorWithWhite(0.2, 1),
      [&](const std::string&, int64_t) { select->collectReloadData(); });
  window->addSubview(select);
  window->layoutIfNeeded();
  // The callback reloads the chips, so the picture shows the second one with its chosen fill.
  tapView(select->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0)));
  shoot("selection_controls");

  auto list = ZVSuspensionTableView::initWithFrame(CGRectMake(0, 64, W, window->bounds().size.height - 64),
                                                   {"All goods", "Wheels and tyres", "Lights", "Spare parts"},
                                                   [](int64_t) {});
  window->addSubview(list);
  shoot("selection_dropdown");
  // The list covers the page from y 64 to the bottom and would otherwise be in the next picture
  // too.
  list->removeFromSuperview();

  auto tip = ZVTipView::initWithTip("Navigation", "Which map shall guide you to your friend?", true,
                                    {"Maps", "Other maps"});
  window->addSubview(tip);
  tapView(tip->checkBtn());
  shoot("selection_tip");
}
