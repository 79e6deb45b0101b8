/*
 * Drives a picker view with simulated touches and a hand-moved clock, then a date picker through
 * the wheels it is built on. The fixture puts a two-column picker in a key window, and its source
 * both supplies the rows and records what the picker reports. Wheels move on the test clock, so a
 * case has to advance it before reading where a wheel came to rest. Changes made in code are
 * expected to stay silent, while touches and settled wheels report.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/uikit/controls/UIDatePicker.h"
#include "platform/uikit/controls/UIPickerView.h"

using namespace zv::test;

namespace {

struct Provinces : UIPickerViewDataSource, UIPickerViewDelegate {
  std::vector<std::vector<std::string>> columns = {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, {"x", "y"}};
  // Pairs are (row, component), in the order the callback passes them.
  std::vector<std::pair<int64_t, int64_t>> picked;
  int64_t numberOfComponentsInPickerView(UIPickerView*) override { return static_cast<int64_t>(columns.size()); }
  int64_t pickerViewNumberOfRowsInComponent(UIPickerView*, int64_t c) override {
    return static_cast<int64_t>(columns[static_cast<size_t>(c)].size());
  }
  std::string pickerViewTitleForRow(UIPickerView*, int64_t row, int64_t c) override {
    return columns[static_cast<size_t>(c)][static_cast<size_t>(row)];
  }
  void pickerViewDidSelectRow(UIPickerView*, int64_t row, int64_t c) override { picked.emplace_back(row, c); }
};

struct PickerFixture : ::testing::Test {
  std::shared_ptr<UIWindow> window = makeKeyWindow();
  std::shared_ptr<Provinces> source = std::make_shared<Provinces>();
  std::shared_ptr<UIPickerView> picker = std::make_shared<UIPickerView>(CGRectMake(0, 200, 320, 216));
  void SetUp() override {
    picker->setDataSource(source);
    picker->setDelegate(source);
    window->addSubview(picker);
    window->layoutIfNeeded();
  }
  // Window y of the selection row: the picker starts at 200 and is 216 high, so its middle is 200
  // + 108 = 308.
  static constexpr CGFloat kMiddle = 200 + 108;
};

}  // namespace

TEST_F(PickerFixture, DraggingAWheelPicksTheRowThatComesToRest) {
  EXPECT_EQ(picker->numberOfComponents(), 2);
  EXPECT_EQ(picker->numberOfRowsInComponent(0), 10);
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  // Two columns share the 320 points of width, 160 for each.
  EXPECT_EQ(picker->rowSizeForComponent(0), CGSizeMake(160, UIPickerView::kDefaultRowHeight));
  // Four rows up, slowly, resting before the lift.
  drag(window, {80, kMiddle + 60}, {80, kMiddle + 60 - 4 * 32 - 10}, 20, 1.0, false);
  Clock::advance(0.3);
  // The drag above leaves the finger down. A move to the same point after the pause shows no
  // motion, so the lift carries no speed and the wheel just settles. The extra 10 points in the
  // drag make up for what the pan uses before it starts.
  window->sendTouch(1, UITouchPhaseMoved, {80, kMiddle + 60 - 4 * 32 - 10});
  window->sendTouch(1, UITouchPhaseEnded, {80, kMiddle + 60 - 4 * 32 - 10});
  Clock::advance(1);
  EXPECT_EQ(picker->selectedRowInComponent(0), 4);
  ASSERT_EQ(source->picked.size(), 1u);
  EXPECT_EQ(source->picked[0], std::make_pair(int64_t{4}, int64_t{0}));
  // A flick runs on and still lands on a whole row, never past the last.
  drag(window, {80, kMiddle + 90}, {80, kMiddle - 90}, 4, 0.06);
  Clock::advance(5);
  // The drag covers 180 points, about 5.6 rows of 32. From row 4 that alone reaches the end of the
  // ten rows, so the wheel must come back to row 9.
  EXPECT_EQ(picker->selectedRowInComponent(0), 9);
  EXPECT_EQ(source->picked.back(), std::make_pair(int64_t{9}, int64_t{0}));
}

TEST_F(PickerFixture, TapOnARowBringsItToTheMiddle) {
  // x 240 lies in the second column (160 to 320), and 32 points below the middle is the next row
  // down, row 1.
  tap(window, {240, kMiddle + 32});
  Clock::advance(1);
  EXPECT_EQ(picker->selectedRowInComponent(1), 1);
  ASSERT_EQ(source->picked.size(), 1u);
  EXPECT_EQ(source->picked[0], std::make_pair(int64_t{1}, int64_t{1}));
}

TEST_F(PickerFixture, SelectRowInCodeTellsNobodyAndReloadKeepsInRange) {
  picker->selectRow(6, 0, true);
  Clock::advance(1);
  EXPECT_EQ(picker->selectedRowInComponent(0), 6);
  // A row out of range is ignored, not clamped: the selection stays at 6 instead of moving to 9.
  picker->selectRow(99, 0, false);
  EXPECT_EQ(picker->selectedRowInComponent(0), 6);
  EXPECT_TRUE(source->picked.empty());
  source->columns[0] = {"only", "two"};
  picker->reloadComponent(0);
  // A reload does clamp: row 6 no longer exists among two rows, so the last one, 1, is taken. An
  // empty column or an unknown component answers -1.
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  source->columns[1].clear();
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(1), -1);
  EXPECT_EQ(picker->selectedRowInComponent(7), -1);
}

TEST(UIDatePicker, WheelsSetTheDateWithinItsLimits) {
  // The default time zone is shared state. It is pinned to UTC so that wheels and expected dates
  // agree on the day, and reset at the end for the cases that follow.
  NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("UTC"));
  auto window = makeKeyWindow();
  auto picker = std::make_shared<UIDatePicker>(CGRectMake(0, 200, 320, 216));
  picker->setDatePickerMode(UIDatePickerModeDate);
  NSCalendar cal(NSTimeZone::timeZoneWithName("UTC"));
  auto day = [&](int y, int m, int d) { return *cal.dateFromComponents({y, m, d, 0, 0, 0, {}, {}}); };
  picker->setMinimumDate(day(2000, 1, 1));
  picker->setMaximumDate(day(2026, 6, 30));
  picker->setDate(day(2024, 1, 31));
  window->addSubview(picker);
  window->layoutIfNeeded();
  int changed = 0;
  picker->addTarget(this, [&](UIControl*) { ++changed; }, UIControlEventValueChanged);
  auto wheels = picker->pickerView();
  EXPECT_EQ(wheels->numberOfComponents(), 3);
  EXPECT_EQ(wheels->selectedRowInComponent(0), 24);  // 2024 from 2000
  // The rider turns the month to February: the 31st becomes the 29th.
  wheels->selectRow(1, 1, false);
  // selectRow is silent, so the settling of the wheel is reported by hand. Mind the order:
  // selectRow takes row then component, columnSettled takes component then row.
  wheels->columnSettled(1, 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(picker->date(), day(2024, 2, 29));
  Clock::advance(1);
  // Day rows count from 0, so row 28 is the 29th. The day wheel is read after the clock has moved,
  // which gives it time to follow the corrected date.
  EXPECT_EQ(wheels->selectedRowInComponent(2), 28);
  // Past the maximum: held at it.
  wheels->selectRow(26, 0, false);
  wheels->columnSettled(0, 26);
  // 2026 is not a leap year, so 29 February becomes the 28th, which is still within the maximum.
  // The limit comes into play in the next step, where 28 December is held at 30 June.
  EXPECT_EQ(picker->date(), day(2026, 2, 28));
  wheels->selectRow(11, 1, false);
  wheels->columnSettled(1, 11);
  EXPECT_EQ(picker->date(), day(2026, 6, 30));
  // In code: clamped, no event.
  picker->setDate(day(1990, 1, 1));
  EXPECT_EQ(picker->date(), day(2000, 1, 1));
  // Three settled wheels make three events; the setDate call above added none.
  EXPECT_EQ(changed, 3);
  NSTimeZone::resetDefaultTimeZone();
}
