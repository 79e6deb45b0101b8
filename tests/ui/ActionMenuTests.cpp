// The shared action view and its menus, tapped through the window on the
// virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/YxActionView.h"
#include "ui/YxAlertMenu.h"
#include "ui/YxGridMenu.h"
#include "ui/YxSheetMenu.h"

namespace {

// The menus all go through one shared action view, so the loops below close each round's menu
// before the next is shown. Otherwise shown() and the checks for an empty list would meet
// leftovers.
class Menus : public zv::test::KitWindowTest {
 protected:
  std::shared_ptr<YxActionView> actionView() { return YxActionView::sharedActionView(); }
  // Takes the menu shown last, the back of the list. Null means that no menu is up or that the
  // last one is of another type, so tests assert the result before using it.
  template <class Menu>
  std::shared_ptr<Menu> shown() {
    const auto& menus = actionView()->menus();
    return menus.empty() ? nullptr : std::dynamic_pointer_cast<Menu>(menus.back());
  }
  // Goes slightly past the menu's animation time, so that frames, alpha and the window are checked
  // at their final values.
  void settle() { Clock::advance(YxActionView::kDuration + 0.05); }
  // Lays the window out first so that the table has its cells when asked for one; the sheet's rows
  // are all in section 0.
  std::shared_ptr<UITableViewCell> row(const std::shared_ptr<YxSheetMenu>& sheet, int64_t i) {
    window->layoutIfNeeded();
    return sheet->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(i, 0));
  }
  // Gives n references to one and the same picture, enough where only the number of images has to
  // match the number of titles.
  std::vector<std::shared_ptr<UIImage>> images(size_t n) {
    return std::vector<std::shared_ptr<UIImage>>(n, UIImage::imageNamed("back"));
  }
};

TEST_F(Menus, SheetMarksTheSelectedRowAndReportsAfterDismissing) {
  std::vector<uint64_t> chosen;
  bool sheetGoneFirst = false;
  // Index 2 preselects the third row, "m/s". The block also notes whether the menu list was
  // already empty when it ran, which proves the order: dismissed first, reported second.
  YxActionView::showSheetWithTitle("Unit", {"km/h", "mph", "m/s"}, 2, [&](uint64_t i) {
    chosen.push_back(i);
    sheetGoneFirst = actionView()->menus().empty();
  });
  settle();
  auto sheet = shown<YxSheetMenu>();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(actionView()->window());
  // Once settled, the dimming behind the sheet has reached its full value.
  EXPECT_FLOAT_EQ(actionView()->dimView()->alpha(), YxActionView::kDimAlpha);
  // Up from the bottom, full width.
  EXPECT_EQ(CGRectGetMaxY(sheet->frame()), window->bounds().size.height);
  EXPECT_EQ(sheet->frame().size.width, window->bounds().size.width);
  for (int64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(row(sheet, i)->accessoryType() == UITableViewCellAccessoryType::Checkmark, i == 2) << i;
  }
  std::weak_ptr<YxSheetMenu> weak = sheet;
  tapView(row(sheet, 0));
  // Checked without settling: the choice is reported on the tap itself, while the action view
  // leaves the window only after the closing animation.
  EXPECT_EQ(chosen, std::vector<uint64_t>{0});
  EXPECT_TRUE(sheetGoneFirst);
  // Drops the test's own reference; with it the weak pointer below could never expire.
  sheet.reset();
  settle();
  EXPECT_FALSE(actionView()->window());
  EXPECT_TRUE(weak.expired());  // no menu outlives its dismissal
}

TEST_F(Menus, ACallWithoutABlockStillDismisses) {
  YxActionView::showSheetWithTitle("Light", {"On", "Off"}, 0, nullptr);
  settle();
  auto sheet = shown<YxSheetMenu>();
  ASSERT_TRUE(sheet);
  // Choosing a row with a null block must still close the sheet like any other choice.
  tapView(row(sheet, 1));
  settle();
  EXPECT_TRUE(actionView()->menus().empty());
  EXPECT_FALSE(actionView()->window());
}

TEST_F(Menus, ASelectedIndexOutOfRangeMarksNoRow) {
  // Three rows have the valid indexes 0 to 2, so this tries one below the range, the first one
  // above it and one far outside.
  for (int64_t selected : {-1, 3, 100}) {
    YxActionView::showSheetWithTitle("Mode", {"A", "B", "C"}, selected, nullptr);
    settle();
    auto sheet = shown<YxSheetMenu>();
    ASSERT_TRUE(sheet);
    for (int64_t i = 0; i < 3; ++i) {
      EXPECT_EQ(row(sheet, i)->accessoryType(), UITableViewCellAccessoryType::None) << selected << " " << i;
    }
    // Closed without animation, so the next round can show its sheet without settling first.
    actionView()->dismissMenu(sheet, false);
  }
}

TEST_F(Menus, ABackgroundTapDismissesWithoutAChoiceUnlessTurnedOff) {
  int calls = 0;
  YxActionView::showSheetWithTitle("Unit", {"km/h", "mph"}, 0, [&](uint64_t) { ++calls; });
  settle();
  ASSERT_TRUE(shown<YxSheetMenu>());
  // The point lies near the top, on the dimmed background above the short sheet at the bottom
  // edge.
  tap(CGPointMake(100, 60));
  settle();
  EXPECT_TRUE(actionView()->menus().empty());
  EXPECT_EQ(calls, 0);

  // A menu that must be answered turns the background tap off...
  YxActionView::showSheetWithTitle("Unit", {"km/h", "mph"}, 0, [&](uint64_t) { ++calls; });
  settle();
  // Posted after the sheet is up, because it acts on the menu being shown; the end of this test
  // expects the next menu to accept background taps again.
  NSNotificationCenter::defaultCenter()->postNotificationName(YxActionView::kDisableDismissNotification);
  tap(CGPointMake(100, 60));
  settle();
  auto sheet = shown<YxSheetMenu>();
  ASSERT_TRUE(sheet);
  tapView(row(sheet, 1));
  settle();
  // One call in total: the row tap counted, and neither of the two background taps did.
  EXPECT_EQ(calls, 1);
  // ...and the next menu has it again.
  YxActionView::showSheetWithTitle("Unit", {"km/h", "mph"}, 0, nullptr);
  settle();
  tap(CGPointMake(100, 60));
  settle();
  EXPECT_TRUE(actionView()->menus().empty());
}

TEST_F(Menus, DismissAlertViewClosesEveryMenu) {
  YxActionView::showSheetWithTitle("One", {"a"}, 0, nullptr);
  // An alert on top of a sheet, so that the notification has to close two menus of different
  // kinds.
  YxActionView::showAlertWithTitle("Two", "message", "OK", nullptr);
  settle();
  ASSERT_EQ(actionView()->menus().size(), 2u);
  NSNotificationCenter::defaultCenter()->postNotificationName("Notification_DismissAlertView");
  // No settling in between: the notification must empty the list and take the view off the window
  // at once.
  EXPECT_TRUE(actionView()->menus().empty());
  EXPECT_FALSE(actionView()->window());
}

TEST_F(Menus, AlertButtonsReportTheirIndexInOrder) {
  // One round for each button, each with a fresh alert and an empty record, so a wrong or doubled
  // report shows up.
  for (uint64_t tapped : {0u, 1u}) {
    std::vector<uint64_t> chosen;
    YxActionView::showAlertWithTitle("Reset", "Reset the trip?", "Cancel", "Reset",
                                     [&](uint64_t i) { chosen.push_back(i); });
    settle();
    auto alert = shown<YxAlertMenu>();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->actionButtons().size(), 2u);
    EXPECT_EQ(alert->actionButtons()[0]->titleForState(UIControlStateNormal), "Cancel");
    EXPECT_EQ(alert->actionButtons()[1]->titleForState(UIControlStateNormal), "Reset");
    // In the middle of the screen, left button on the left.
    EXPECT_NEAR(CGRectGetMidX(alert->frame()), CGRectGetMidX(window->bounds()), 0.5);
    EXPECT_NEAR(CGRectGetMidY(alert->frame()), CGRectGetMidY(window->bounds()), 0.5);
    EXPECT_LT(alert->actionButtons()[0]->frame().origin.x, alert->actionButtons()[1]->frame().origin.x);
    tapView(alert->actionButtons()[tapped]);
    settle();
    EXPECT_EQ(chosen, std::vector<uint64_t>{tapped});
    EXPECT_TRUE(actionView()->menus().empty());
  }
  // The form with a single button, here also with an empty title and no block; tapping it must
  // still close the alert.
  YxActionView::showAlertWithTitle("", "Saved.", "OK", nullptr);
  settle();
  auto one = shown<YxAlertMenu>();
  ASSERT_TRUE(one);
  ASSERT_EQ(one->actionButtons().size(), 1u);
  tapView(one->actionButtons()[0]);
  settle();
  EXPECT_TRUE(actionView()->menus().empty());
}

TEST_F(Menus, GridLayoutTable) {
  // The heights follow from four items to a row, 100 for each row and at most two rows in view.
  // Five items need two rows, giving 200; twelve need three, but the view stays at 200 and the
  // rest is reached by scrolling.
  struct Case {
    size_t items;
    CGFloat scroll;  // the scroll view's height: item rows in view
  } cases[] = {{0, 0}, {3, 100}, {4, 100}, {5, 200}, {8, 200}, {12, 200}};
  for (const auto& c : cases) {
    auto grid = YxGridMenu::initWithTitle("Share", std::vector<std::string>(c.items, "x"), images(c.items));
    grid->setFrame(CGRectMake(0, 0, 300, 500));
    grid->layoutSubviews();
    EXPECT_EQ(grid->titleLabel()->frame(), CGRectMake(0, 0, 300, 40)) << c.items;
    EXPECT_EQ(grid->contentScrollView()->frame(), CGRectMake(0, 40, 300, c.scroll)) << c.items;
    EXPECT_EQ(grid->cancelButton()->frame(), CGRectMake(15, 40 + c.scroll, 270, 44)) << c.items;
    // Layout replaces the height of 500 given above with title, rows and cancel button: for five
    // items 40 + 200 + 44 = 284.
    EXPECT_EQ(grid->bounds().size.height, 40 + c.scroll + 44) << c.items;
  }
}

TEST_F(Menus, GridReportsTheTappedItemAndCancelItsOwnIndex) {
  const std::vector<std::string> titles = {"WeChat", "Moments", "QQ", "Weibo", "Facebook"};
  // Five titles have the indexes 0 to 4; 5, the number of items, stands for the cancel button,
  // which reports through the same block.
  for (uint64_t tapped : {0u, 3u, 4u, 5u}) {
    std::vector<uint64_t> chosen;
    YxActionView::showGridMenuWithTitle("Share to", titles, images(titles.size()),
                                        [&](uint64_t i) { chosen.push_back(i); });
    settle();
    auto grid = shown<YxGridMenu>();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->items().size(), titles.size());
    // The casts give both arms of the conditional the same type.
    tapView(tapped < titles.size() ? std::static_pointer_cast<UIView>(grid->items()[tapped])
                                   : std::static_pointer_cast<UIView>(grid->cancelButton()));
    settle();
    EXPECT_EQ(chosen, std::vector<uint64_t>{tapped}) << tapped;
    EXPECT_TRUE(actionView()->menus().empty());
  }
}

TEST_F(Menus, LightAndDarkStyles) {
  for (int64_t style : {0, 1}) {
    auto grid = YxGridMenu::initWithTitle("Share", {"a", "b"}, images(2));
    grid->setStyle(style);
    const auto text = style == 0 ? UIColor::darkTextColor() : UIColor::lightTextColor();
    EXPECT_TRUE(isEqualColor(grid->backgroundColor(), (style == 0 ? UIColor::colorWithWhite(1, 1) : UIColor::colorWithWhite(0.2, 1))));
    EXPECT_TRUE(isEqualColor(grid->titleLabel()->textColor(), text));
    // The cancel button keeps its blue in both styles, while the title and the items change their
    // text colour.
    EXPECT_TRUE(isEqualColor(grid->cancelButton()->titleColorForState(UIControlStateNormal), UIColor::colorWithRed(0, 122 / 255.0, 1, 1)));
    for (const auto& item : grid->items()) EXPECT_TRUE(isEqualColor(item->titleColorForState(UIControlStateNormal), text));

    // The shared view's style reaches the menus it shows.
    actionView()->setStyle(style);
    YxActionView::showSheetWithTitle("Unit", {"km/h", "mph"}, 1, nullptr);
    settle();
    auto sheet = shown<YxSheetMenu>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->style(), style);
    EXPECT_TRUE(isEqualColor(sheet->backgroundColor(), grid->backgroundColor()));
    shoot(style == 0 ? "menu-sheet-light" : "menu-sheet-dark");
    actionView()->dismissMenu(sheet, false);
  }
  // The shared view is not this test's own, so the default style is put back.
  actionView()->setStyle(0);
}

TEST_F(Menus, ATappedMenuButtonLightsUp) {
  auto light = std::make_shared<YxButton>(), dark = std::make_shared<YxButton>();
  dark->setDark(true);
  light->setHighlighted(true);
  dark->setHighlighted(true);
  // Highlighting shows its colour at once, a light grey or a dark one depending on the button's
  // setting; after it ends, the test gives the colour 0.3 to clear.
  EXPECT_TRUE(isEqualColor(light->backgroundColor(), UIColor::colorWithWhite(0.9, 1)));
  EXPECT_TRUE(isEqualColor(dark->backgroundColor(), UIColor::colorWithWhite(0.3, 1)));
  light->setHighlighted(false);
  Clock::advance(0.3);
  EXPECT_TRUE(isEqualColor(light->backgroundColor(), UIColor::clearColor()));
}

}  // namespace
