/*
 * Shows a date and/or time as a row of wheels and turns wheel movements back into a date. The
 * picker holds the date, limits, interval and calendar, while DateWheels stores nothing but a
 * pointer to its owner and computes rows from that state on request. Changes made in code go
 * through showDate(), which splits the date into components and selects rows. A turned wheel takes
 * the opposite path through wheelsChanged(): rows are read into components, made into a date,
 * clamped, and shown again where they differ. Changes to the mode, limits or interval must reload
 * the wheels before selecting rows, because the meaning of a row depends on them.
 */
#include "platform/uikit/controls/UIDatePicker.h"

#include <algorithm>

#include "platform/foundation/NSString.h"
#include "platform/uikit/controls/UIPickerView.h"

namespace zv::detail {

namespace {
const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
int64_t daysInMonth(int64_t year, int64_t month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  // Adding 12 before the remainder keeps the index in range for month 0, which counts as December;
  // month 13 wraps to January.
  return days[(month - 1 + 12) % 12];
}
}  // namespace

// The wheels of each mode: year, month, day for dates; hour, minute for times.
class DateWheels : public UIPickerViewDataSource, public UIPickerViewDelegate {
 public:
  explicit DateWheels(UIDatePicker* owner) : owner_(owner) {}
  enum class Wheel { year, month, day, hour, minute };

  std::vector<Wheel> wheels() const {
    switch (owner_->mode_) {
      case UIDatePickerMode::Date:
        return {Wheel::year, Wheel::month, Wheel::day};
      case UIDatePickerMode::Time:
      case UIDatePickerMode::CountDownTimer:
        return {Wheel::hour, Wheel::minute};
      case UIDatePickerMode::DateAndTime:
        break;
    }
    // DateAndTime ends up here. The order of this list defines the component indexes, so rowsFor()
    // and read() both walk it instead of using fixed positions.
    return {Wheel::year, Wheel::month, Wheel::day, Wheel::hour, Wheel::minute};
  }
  int64_t firstYear() const {
    // The year is taken in the picker's own calendar, so a limit near New Year can fall in a
    // different year after a time zone change.
    return owner_->minimum_ ? *owner_->parts(*owner_->minimum_).year : 1900;
  }
  int64_t lastYear() const {
    return owner_->maximum_ ? *owner_->parts(*owner_->maximum_).year : 2100;
  }
  // Used as a divisor below, so it is held at 1 or more.
  int64_t step() const { return std::max<int64_t>(1, owner_->minuteInterval_); }

  int64_t numberOfComponentsInPickerView(UIPickerView*) override { return static_cast<int64_t>(wheels().size()); }
  int64_t pickerViewNumberOfRowsInComponent(UIPickerView*, int64_t c) override {
    switch (wheels()[static_cast<size_t>(c)]) {
      case Wheel::year:
        return std::max<int64_t>(1, lastYear() - firstYear() + 1);
      case Wheel::month:
        return 12;
      case Wheel::day:
        // The day wheel has 31 rows whatever the month; read() pulls a day that is too late back
        // to the month's end.
        return 31;
      case Wheel::hour:
        return 24;
      case Wheel::minute:
        // Rounds up so that a last partial step would still get a row. With a step of 15 this
        // gives 74 / 15 = 4 rows: 00, 15, 30 and 45.
        return (60 + step() - 1) / step();
    }
    return 0;
  }
  std::string pickerViewTitleForRow(UIPickerView*, int64_t row, int64_t c) override {
    switch (wheels()[static_cast<size_t>(c)]) {
      case Wheel::year:
        return std::to_string(firstYear() + row);
      case Wheel::month:
        return kMonths[row % 12];
      case Wheel::day:
        return std::to_string(row + 1);
      case Wheel::hour:
        return NSString::stringWithFormat("%02d", static_cast<int>(row));
      case Wheel::minute:
        return NSString::stringWithFormat("%02d", static_cast<int>(row * step()));
    }
    return "";
  }
  void pickerViewDidSelectRow(UIPickerView*, int64_t, int64_t) override { owner_->wheelsChanged(); }

  // The rows showing a date.
  std::vector<int64_t> rowsFor(const NSDateComponents& p) const {
    std::vector<int64_t> rows;
    for (Wheel w : wheels()) {
      switch (w) {
        case Wheel::year:
          // Years outside the wheel's range rest on its first or last row. With the default range,
          // 2024 is row 124.
          rows.push_back(std::clamp<int64_t>(*p.year - firstYear(), 0, lastYear() - firstYear()));
          break;
        case Wheel::month:
          rows.push_back(*p.month - 1);
          break;
        case Wheel::day:
          rows.push_back(*p.day - 1);
          break;
        case Wheel::hour:
          rows.push_back(*p.hour);
          break;
        case Wheel::minute:
          // Rounds down to the step: minute 47 with a step of 15 selects row 3, shown as 45. The
          // stored date keeps its 47 until a wheel is turned.
          rows.push_back(*p.minute / step());
          break;
      }
    }
    return rows;
  }

  // The components the wheels show, on top of a base date.
  NSDateComponents read(UIPickerView* picker, NSDateComponents base) const {
    auto ws = wheels();
    for (size_t i = 0; i < ws.size(); ++i) {
      // A negative row counts as the first one, so the components built below stay in range.
      int64_t row = std::max<int64_t>(0, picker->selectedRowInComponent(static_cast<int64_t>(i)));
      switch (ws[i]) {
        case Wheel::year:
          base.year = firstYear() + row;
          break;
        case Wheel::month:
          base.month = row + 1;
          break;
        case Wheel::day:
          base.day = row + 1;
          break;
        case Wheel::hour:
          base.hour = row;
          break;
        case Wheel::minute:
          base.minute = row * step();
          break;
      }
    }
    // Must follow the loop, since the last valid day depends on the year and month just read. Day
    // 31 with February 2023 becomes 28, and with February 2024 becomes 29. In the time-only modes
    // the base's own day passes through unchanged.
    base.day = std::min(*base.day, daysInMonth(*base.year, *base.month));
    return base;
  }

 private:
  UIDatePicker* owner_;
};

}  // namespace zv::detail

UIDatePicker::UIDatePicker() : UIDatePicker(CGRectMake(0, 0, 320, UIPickerView::kHeight)) {}

UIDatePicker::UIDatePicker(CGRect frame) : UIControl(frame), date_(NSDate::date()) {
  wheels_ = std::make_shared<zv::detail::DateWheels>(this);
  picker_ = std::make_shared<UIPickerView>(bounds());
  picker_->setDataSource(wheels_);
  picker_->setDelegate(wheels_);
}

UIDatePicker::~UIDatePicker() = default;

std::shared_ptr<UIPickerView> UIDatePicker::pickerView() {
  // The wheels are attached on first use and not in the constructor, because weak_from_this()
  // stays expired until a shared_ptr owns the picker. Later calls find the superview already set
  // and leave the selected rows alone.
  if (picker_->superview().get() != this && !weak_from_this().expired()) {
    addSubview(picker_);
    picker_->setFrame(bounds());
    showDate(false);
  }
  return picker_;
}

void UIDatePicker::layoutSubviews() {
  pickerView();
  // Needed on later layouts too, when pickerView() has nothing to attach and so does not touch the
  // frame.
  picker_->setFrame(bounds());
}

NSDateComponents UIDatePicker::parts(const NSDate& date) const {
  return calendar_.components(
      NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour | NSCalendarUnitMinute |
          NSCalendarUnitSecond,
      date);
}

// The maximum is applied last and would win if the limits crossed, but both limit setters keep
// them in order.
NSDate UIDatePicker::clamp(const NSDate& date) const {
  NSDate d = date;
  if (minimum_ && d < *minimum_) d = *minimum_;
  if (maximum_ && d > *maximum_) d = *maximum_;
  return d;
}

void UIDatePicker::setDatePickerMode(UIDatePickerMode mode) {
  mode_ = mode;
  picker_->reloadAllComponents();
  showDate(false);
}

void UIDatePicker::setDate(const NSDate& date, bool animated) {
  date_ = clamp(date);
  showDate(animated);
}

void UIDatePicker::setMinimumDate(std::optional<NSDate> date) {
  minimum_ = date;
  // The limit set last wins: a minimum later than the maximum drags the maximum along, leaving a
  // single allowed instant.
  if (minimum_ && maximum_ && *maximum_ < *minimum_) maximum_ = minimum_;
  date_ = clamp(date_);
  // Moving the minimum renumbers the year rows: with a minimum in 2020, the year 2024 goes from
  // row 124 to row 4. Hence the reload first, then the new selection.
  picker_->reloadAllComponents();
  showDate(false);
}

void UIDatePicker::setMaximumDate(std::optional<NSDate> date) {
  maximum_ = date;
  if (minimum_ && maximum_ && *maximum_ < *minimum_) minimum_ = maximum_;
  date_ = clamp(date_);
  picker_->reloadAllComponents();
  showDate(false);
}

void UIDatePicker::setMinuteInterval(int64_t minutes) {
  // Accepts only divisors of 60 up to 30, so that the steps fill the hour evenly. 15 is kept,
  // while 7, 0 or 60 fall back to 1.
  minuteInterval_ = (minutes >= 1 && minutes <= 30 && 60 % minutes == 0) ? minutes : 1;
  picker_->reloadAllComponents();
  showDate(false);
}

void UIDatePicker::setTimeZone(const NSTimeZone& zone) {
  calendar_.setTimeZone(zone);
  // The stored instant does not change; only the components shown for it do.
  showDate(false);
}

void UIDatePicker::showDate(bool animated) {
  auto rows = wheels_->rowsFor(parts(date_));
  for (size_t i = 0; i < rows.size(); ++i) picker_->selectRow(rows[i], static_cast<int64_t>(i), animated);
}

void UIDatePicker::wheelsChanged() {
  // Holds the picker until the call ends, as a value-changed handler may drop the last other
  // reference to it.
  auto keep = self();
  // Starting from the current date fills in whatever has no wheel: Time mode keeps the day, and
  // Date mode keeps the hour and minute.
  NSDateComponents shown = wheels_->read(picker_.get(), parts(date_));
  // There is no wheel for seconds, so a turn lands on the whole minute: 10:15:42 becomes 10:15:00
  // before the limits are applied.
  shown.second = 0;
  auto made = calendar_.dateFromComponents(shown);
  // When the components make no date, the old one stays and no event is sent.
  if (!made) return;
  date_ = clamp(*made);
  // Wheels showing a day the month lacks, or a date past a limit, turn to the date taken.
  auto rows = wheels_->rowsFor(parts(date_));
  for (size_t i = 0; i < rows.size(); ++i) {
    if (picker_->selectedRowInComponent(static_cast<int64_t>(i)) != rows[i]) {
      picker_->selectRow(rows[i], static_cast<int64_t>(i), true);
    }
  }
  // Sent last, so handlers reading date() get the clamped value. It is also sent when clamping
  // leads back to the date held before.
  sendActionsForControlEvents(UIControlEventValueChanged);
}
