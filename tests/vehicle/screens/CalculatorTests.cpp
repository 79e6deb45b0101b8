/*
 * Drives the range calculator as a user does: taps on rows, sheets, the weight wheel and the
 * keyboard, followed by checks on the two result numbers. The fixture's helpers find controls
 * through the live screen and move the virtual clock past each sheet animation, because a tap made
 * too early would not meet a settled screen. Choices are stored on the calculator and read when
 * Calculate is tapped. The range formula is also tested directly with a table, and the header
 * layout without a calculator. The keyboard test covers the observers, which must go when the
 * screen is covered or destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScreenTestSupport.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/YxActionView.h"
#include "ui/YxSheetMenu.h"
#include "vehicle/screens/ZVCalculatorHeaderView.h"
#include "vehicle/screens/ZVCalculatorVC.h"

using zv::test::PushedScreenTest;

namespace {

struct CalculatorTest : PushedScreenTest {
  std::shared_ptr<ZVCalculatorVC> calculator;

  void openCalculator() {
    calculator = std::make_shared<ZVCalculatorVC>();
    push(calculator);
  }
  std::shared_ptr<UITableViewCell> row(int64_t r) {
    return calculator->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0));
  }
  // Gives the menu opened last, or null when none is open or the last one isn't a sheet.
  std::shared_ptr<YxSheetMenu> sheet() {
    const auto& menus = YxActionView::sharedActionView()->menus();
    return menus.empty() ? nullptr : std::dynamic_pointer_cast<YxSheetMenu>(menus.back());
  }
  // Opens the row's sheet and taps a choice in it.
  void choose(int64_t r, int64_t choice) {
    // The clock has to pass the opening animation before the choice is tapped, and the closing one
    // before the next row is.
    tap(row(r));
    Clock::advance(YxActionView::kDuration);
    auto menu = sheet();
    // A failed ASSERT returns from this helper only, so the calling test runs on with the old
    // choice.
    ASSERT_TRUE(menu) << "row " << r;
    // Lays the table out now, so that the cell for the choice exists and has a place on screen to
    // tap.
    menu->tableView()->layoutIfNeeded();
    tap(menu->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(choice, 0)));
    Clock::advance(YxActionView::kDuration);
  }
  // Opens the weight panel, turns the wheel to the row and confirms.
  void pickWeight(const std::string& weight) {
    tap(row(ZVCalculatorVC::RowWeight));
    const auto& rows = calculator->tempArray();
    // A weight's position in tempArray is also its row on the wheel, so the text is looked up
    // there and not turned into a number.
    const auto it = std::find(rows.begin(), rows.end(), weight);
    ASSERT_NE(it, rows.end());
    // Turning the wheel without animation makes the row current at once, so Sure can be tapped
    // with no wait.
    calculator->pickerView()->selectRow(it - rows.begin(), 0, false);
    tapSegment(1);
  }
  void tapSegment(int64_t segment) {
    auto control = calculator->panelControl();
    // Converting to a null view gives window coordinates, which tapAt needs. The two segments
    // share the width equally: segment 0 is hit at a quarter of it and segment 1 at three
    // quarters.
    const CGRect r = control->convertRectToView(control->bounds(), nullptr);
    tapAt({r.origin.x + r.size.width * (segment + 0.5) / 2, CGRectGetMidY(r)});
  }
  void typeLevel(const std::string& text) {
    // The tap on the row puts the cursor in the level field. The characters then go through the
    // window one key at a time, so they land in whatever has the focus.
    tap(row(ZVCalculatorVC::RowLevel));
    Clock::advance(0.3);
    for (char c : text) {
      UIKeyPress press;
      press.text = std::string(1, c);
      press.key = c;
      window->sendKeyPress(press);
    }
  }
  std::string left() { return calculator->headerView()->leftNumber()->text(); }
  std::string right() { return calculator->headerView()->rightNumber()->text(); }
};

}  // namespace

TEST_F(CalculatorTest, HeaderLayoutForEachScreenWidth) {
  // Each half holds a number followed directly by its unit. At width 320 the left number runs from
  // 10 to 120 and its unit from 120 to 150; the right number runs from 170 to 280 and its unit
  // from 280 to 310.
  for (CGFloat W : {320.0, 375.0, 414.0}) {
    UIScreen::mainScreen()->setBoundsAndScale({W, 667}, 2);
    auto header = ZVCalculatorHeaderView::initWithFrame(CGRectMake(0, 0, W, ZVCalculatorHeaderView::kHeight));
    SCOPED_TRACE(W);
    EXPECT_EQ(header->leftNumber()->frame(), CGRectMake(10, 10, W / 2 - 50, 60));
    EXPECT_EQ(header->leftUnitKm()->frame(), CGRectMake(W / 2 - 40, 40, 30, 30));
    EXPECT_EQ(header->rightNumber()->frame(), CGRectMake(W / 2 + 10, 10, W / 2 - 50, 60));
    EXPECT_EQ(header->rightUnitKm()->frame(), CGRectMake(W - 40, 40, 30, 30));
    // The captions split the width with a gap of 10 between them: at 320 they cover 10 to 155 and
    // 165 to 310.
    EXPECT_EQ(header->noChargedTimes()->frame(), CGRectMake(10, 80, W / 2 - 15, 20));
    EXPECT_EQ(header->chargedTimes()->frame(), CGRectMake(W / 2 + 5, 80, W / 2 - 15, 20));
    EXPECT_EQ(header->noChargedTimes()->text(), NSLocalizedString("s_calc_no_charge"));
    EXPECT_EQ(header->leftNumber()->text(), "0");
  }
}

TEST_F(CalculatorTest, ThePanelAndItsControlSitOnScreen) {
  openCalculator();
  tap(row(ZVCalculatorVC::RowWeight));
  auto panel = calculator->popView();
  EXPECT_FALSE(panel->isHidden());
  // The panel takes the bottom third of a 375 by 667 screen.
  EXPECT_EQ(panel->frame(), CGRectMake(0, 667.0 * 2 / 3, 375, 667.0 / 3));
  const CGSize p = panel->bounds().size;
  auto control = calculator->panelControl();
  EXPECT_EQ(control->frame(), CGRectMake(p.width * 0.12, p.height * 0.70, p.width * 0.76, p.height * 0.25));
  // Hit-testing doesn't reach a subview outside its parent's bounds, so a control hanging over the
  // edge would be dead there. The fractions leave room: 0.12 + 0.76 = 0.88 of the width and 0.70 +
  // 0.25 = 0.95 of the height.
  EXPECT_TRUE(CGRectContainsRect(panel->bounds(), control->frame())) << "touches reach all of it";
  EXPECT_EQ(control->titleForSegmentAtIndex(0), NSLocalizedString("Cancel"));
  EXPECT_EQ(control->titleForSegmentAtIndex(1), NSLocalizedString("Sure"));

  // The wheel shows exactly the weights, one per row, a quarter of its height each.
  auto picker = calculator->pickerView();
  const auto& rows = calculator->tempArray();
  ASSERT_EQ(picker->numberOfRowsInComponent(0), static_cast<int64_t>(rows.size()));
  EXPECT_EQ(rows.front(), "40 kg");
  EXPECT_EQ(rows.back(), "130 kg");
  EXPECT_EQ(calculator->pickerViewRowHeightForComponent(picker.get(), 0), picker->bounds().size.height / 4);
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(calculator->pickerViewTitleForRow(picker.get(), static_cast<int64_t>(i), 0), rows[i]);
  // The null last argument means there is no old view to reuse, so the calculator has to build
  // one.
  auto label = std::dynamic_pointer_cast<UILabel>(calculator->pickerViewViewForRow(picker.get(), 3, 0, nullptr));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), rows[3]);
  EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
  shoot("calculator_weight_panel");

  // Cancel drops the pick; Sure keeps it.
  picker->selectRow(8, 0, false);
  // The wheel stands on row 8 when Cancel is tapped, and the pick must still count as not made.
  tapSegment(0);
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(calculator->isTempSure());
  pickWeight("85 kg");
  EXPECT_TRUE(calculator->isTempSure());
  EXPECT_EQ(calculator->pickStr(), "85 kg");
  // The factor is 1 at 70 kg and grows by 0.006 a kilogram: 85 kg is 15 above, which gives 1.09.
  EXPECT_NEAR(calculator->ratio(), 1 + 0.006 * 15, 1e-12);
  EXPECT_EQ(row(ZVCalculatorVC::RowWeight)->detailTextLabel()->text(), "85 kg");
}

TEST_F(CalculatorTest, EstimateFromTheChoicesAndTheTypedLevel) {
  openCalculator();
  // The choice number in the sheet is stored as the index itself, so 1 is the second entry in each
  // of the three lists.
  choose(ZVCalculatorVC::RowType, 1);     // Uvar
  choose(ZVCalculatorVC::RowBattery, 1);  // two batteries
  choose(ZVCalculatorVC::RowStyle, 1);    // normal
  EXPECT_EQ(calculator->keldType(), 1);
  EXPECT_EQ(calculator->batteryIndex(), 1);
  EXPECT_EQ(calculator->styleIndex(), 1);
  EXPECT_EQ(row(ZVCalculatorVC::RowType)->detailTextLabel()->text(), "Uvar");
  pickWeight("70 kg");
  typeLevel("50");
  EXPECT_EQ(calculator->textField()->text(), "50");
  tap(calculator->calculateButton());
  // Uvar: 680 Wh on two batteries, 14 Wh a km at a normal pace at 70 kg.
  EXPECT_EQ(left(), NSString::stringWithFormat("%.1f", 680.0 / 14 / 2));
  // The right number is the range on a full charge and the left one is scaled by the typed level.
  // 680 / 14 is 48.57, shown as 48.6, and half of it at 50 percent is shown as 24.3.
  EXPECT_EQ(right(), NSString::stringWithFormat("%.1f", 680.0 / 14));
  shoot("calculator_result");

  // The sheet marks the current choice when opened again.
  tap(row(ZVCalculatorVC::RowStyle));
  Clock::advance(YxActionView::kDuration);
  ASSERT_TRUE(sheet());
  EXPECT_EQ(sheet()->selectedItemIndex(), 1u);
  shoot("calculator_style_sheet");
  tapAt({187, 100});  // the dimmed background closes it without a choice
  Clock::advance(YxActionView::kDuration);
  EXPECT_TRUE(YxActionView::sharedActionView()->menus().empty());
  // Closing by the background must leave the earlier choice as it was, not reset it.
  EXPECT_EQ(calculator->styleIndex(), 1);
}

TEST_F(CalculatorTest, EmptyOddAndZeroInput) {
  openCalculator();
  // Nothing chosen yet.
  tap(calculator->calculateButton());
  // With no choices made the message asks for them and both numbers stay at their starting 0.
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_calc_choose_all"));
  EXPECT_EQ(left(), "0");
  EXPECT_EQ(right(), "0");
  ProgressHUDOverlay::dismiss();
  Clock::advance(1);

  // These four choices are made once and kept for all the cases below, so the typed level is the
  // one thing that changes.
  choose(ZVCalculatorVC::RowType, 3);
  choose(ZVCalculatorVC::RowBattery, 0);
  choose(ZVCalculatorVC::RowStyle, 2);
  pickWeight("100 kg");
  struct Case {
    std::string typed;
    std::string message;  // empty: a result
    bool zeroLeft;
  };
  const std::vector<Case> cases = {
      {"", "s_calc_level_empty", true},      {"abc", "s_calc_level_invalid", true},
      {"1.2.3", "s_calc_level_invalid", true}, {".", "s_calc_level_invalid", true},
      {"100.5", "s_calc_level_invalid", true}, {"-5", "s_calc_level_invalid", true},
      {"0", "", true},                       {"0.0", "", true},
      {"100", "", false},                    {"37.5", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("typed '" + c.typed + "'");
    // The message of the case before has to be gone first, or the check that no message is visible
    // would see the old one.
    ProgressHUDOverlay::dismiss();
    Clock::advance(1);
    calculator->textField()->setText(c.typed);  // as if pasted
    tap(calculator->calculateButton());
    if (!c.message.empty()) {
      EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString(c.message));
    } else {
      EXPECT_FALSE(ProgressHUDOverlay::isVisible());
      // The right number is for a full charge and doesn't depend on the level, so it must be above
      // zero even when 0 is typed.
      EXPECT_NE(right(), "0");
    }
    if (c.zeroLeft) {
      EXPECT_EQ(left(), "0");
    }
    for (const auto& text : {left(), right()}) {
      // A division by zero or a bad number would be printed as inf or nan, so neither may turn up
      // in the text, whether the input was accepted or refused.
      EXPECT_EQ(text.find("inf"), std::string::npos);
      EXPECT_EQ(text.find("nan"), std::string::npos);
    }
  }
}

TEST_F(CalculatorTest, RangeTable) {
  struct Case {
    int64_t type, battery, style;
    double ratio, level;
    std::optional<double> km;
  };
  // The range is capacity / (use per km * style factor * weight factor) * level / 100. The style
  // factors are 0.85, 1 and 1.25. The third row gives 1000 / (18 * 1.25 * 1.3) = 34.19 km, halved
  // to 17.09 by a level of 50. An empty battery is a valid range of 0, while an index, factor or
  // level that can't be used gives no value at all.
  const std::vector<Case> cases = {
      {0, 0, 1, 1, 100, 170.0 / 11},
      {4, 1, 0, 1, 100, 260.0 / (9 * 0.85)},
      {3, 1, 2, 1.3, 50, 1000.0 / (18 * 1.25 * 1.3) / 2},
      {2, 0, 1, 1, 0, 0.0},
      {5, 0, 1, 1, 100, std::nullopt},   // no such line
      {0, 2, 1, 1, 100, std::nullopt},   // no such battery
      {0, 0, 3, 1, 100, std::nullopt},   // no such style
      {0, 0, 1, 0, 100, std::nullopt},   // no weight factor
      {0, 0, 1, 1, 101, std::nullopt},   // more than full
      {0, 0, 1, std::nan(""), 50, std::nullopt},
      {0, 0, 1, 1, INFINITY, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto km = ZVCalculatorVC::rangeFor(c.type, c.battery, c.style, c.ratio, c.level);
    // Both sides must agree on having a value before the expected one is read below. Reading an
    // empty optional would be undefined, so this is an ASSERT.
    ASSERT_EQ(km.has_value(), c.km.has_value()) << c.type << " " << c.battery << " " << c.style;
    if (km) {
      EXPECT_NEAR(*km, *c.km, 1e-9);
    }
  }
}

TEST_F(CalculatorTest, KeyboardLiftsTheRowsAndObserversLeaveWithTheScreen) {
  // The small screen is set before the calculator opens, so that its first layout is made for 480
  // points, where the keyboard takes a large share of the height.
  UIScreen::mainScreen()->setBoundsAndScale({320, 480}, 2);
  window->setFrame(CGRectMake(0, 0, 320, 480));
  openCalculator();
  EXPECT_TRUE(calculator->observesKeyboard());
  typeLevel("5");
  // The level row and Calculate clear the keyboard.
  for (const std::shared_ptr<UIView>& v : {std::static_pointer_cast<UIView>(calculator->textField()),
                                           std::static_pointer_cast<UIView>(calculator->calculateButton())}) {
    EXPECT_LE(CGRectGetMaxY(v->convertRectToView(v->bounds(), nullptr)), 480 - zv::Keyboard::kHeight);
    // The lower limit matters as much as the upper one: lifted too far, the rows would slide out
    // above the top of the table and couldn't be seen.
    EXPECT_GE(v->convertRectToView(v->bounds(), nullptr).origin.y, calculator->tableView()->frame().origin.y);
  }
  // The two results stay in view below the bar, clear of the rows.
  for (const auto& number : {calculator->headerView()->leftNumber(), calculator->headerView()->rightNumber()}) {
    const CGRect seen = number->convertRectToView(number->bounds(), nullptr);
    // The navigation bar ends at 64, the same edge from which the resting position of the table is
    // counted further down.
    EXPECT_GE(seen.origin.y, 64);
    EXPECT_LE(CGRectGetMaxY(seen), calculator->tableView()->frame().origin.y);
  }
  EXPECT_GT(calculator->delta(), 0);
  // Hiding it always brings the panel back to the bottom third.
  calculator->view()->endEditing(true);
  // The lift must go back to exactly 0. Anything left over would add up each time the keyboard
  // comes and goes.
  EXPECT_EQ(calculator->delta(), 0);
  // A third of 480 is 160, so the panel starts at 320.
  EXPECT_EQ(calculator->popView()->frame(), CGRectMake(0, 320, 320, 160));
  EXPECT_EQ(calculator->tableView()->frame().origin.y, 64 + ZVCalculatorHeaderView::kHeight);

  // Another screen on top: the calculator stops listening, and starts once again on return.
  nav()->pushViewController(std::make_shared<UIViewController>(), false);
  Clock::advance(1);
  EXPECT_FALSE(calculator->observesKeyboard());
  CGRect moved = calculator->popView()->frame();
  // The notification is posted by hand while another screen is on top. An observer still
  // registered would move the panel of the hidden calculator.
  NSNotificationCenter::defaultCenter()->postNotificationName(
      UIKeyboardWillShowNotification, nullptr,
      {{UIKeyboardFrameEndUserInfoKey, zv::userInfoValue(CGRectMake(0, 0, 320, 216))}});
  EXPECT_EQ(calculator->popView()->frame(), moved) << "not listening while away";
  nav()->popViewControllerAnimated(false);
  Clock::advance(1);
  // Coming back must register again, or the rows would stay behind the keyboard on the second
  // visit.
  EXPECT_TRUE(calculator->observesKeyboard());

  // Gone: a keyboard notification reaches nothing.
  std::weak_ptr<ZVCalculatorVC> weak = calculator;
  nav()->popViewControllerAnimated(false);
  Clock::advance(1);
  // The fixture holds the last strong reference the test knows of, so it is dropped after the pop.
  // If the weak pointer still doesn't expire, something such as an observer keeps the screen
  // alive.
  calculator.reset();
  EXPECT_TRUE(weak.expired());
  // Posting after the screen is destroyed would call into a dead object if its observer were still
  // registered.
  NSNotificationCenter::defaultCenter()->postNotificationName(UIKeyboardWillHideNotification, nullptr, nullptr);
}

TEST_F(CalculatorTest, ATouchBesideTheControlsClosesThePanel) {
  openCalculator();
  tap(row(ZVCalculatorVC::RowWeight));
  EXPECT_FALSE(calculator->popView()->isHidden());
  // The panel starts at about 445, so a touch at 200 lies well above it. The panel and the dimmed
  // background must both go, as a background left behind would still cover the rows.
  tapAt({187, 200});  // the dimmed background
  EXPECT_TRUE(calculator->popView()->isHidden());
  EXPECT_TRUE(calculator->bGView()->isHidden());
  shoot("calculator");
}
