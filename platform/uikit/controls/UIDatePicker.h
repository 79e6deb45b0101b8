#pragma once

#include <optional>

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/uikit/UIControl.h"

class UIPickerView;
namespace zv::detail {
class DateWheels;
}

enum class UIDatePickerMode : int64_t { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };
inline constexpr UIDatePickerMode UIDatePickerModeTime = UIDatePickerMode::Time;
inline constexpr UIDatePickerMode UIDatePickerModeDate = UIDatePickerMode::Date;
inline constexpr UIDatePickerMode UIDatePickerModeDateAndTime = UIDatePickerMode::DateAndTime;
inline constexpr UIDatePickerMode UIDatePickerModeCountDownTimer = UIDatePickerMode::CountDownTimer;

// Wheels for a date and/or a time. When the rider turns a wheel the date
// follows (a day past the month's end becomes its last day), is held within
// the minimum and maximum, and value-changed is sent. Setting the date in code
// sends nothing.
class UIDatePicker : public UIControl {
 public:
  UIDatePicker();
  explicit UIDatePicker(CGRect frame);
  ~UIDatePicker() override;

  UIDatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(UIDatePickerMode mode);
  NSDate date() const { return date_; }
  void setDate(const NSDate& date) { setDate(date, false); }
  void setDate(const NSDate& date, bool animated);
  std::optional<NSDate> minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<NSDate> date);
  std::optional<NSDate> maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<NSDate> date);
  int64_t minuteInterval() const { return minuteInterval_; }
  void setMinuteInterval(int64_t minutes);
  NSTimeInterval countDownDuration() const { return countDown_; }
  void setCountDownDuration(NSTimeInterval seconds) { countDown_ = seconds < 0 ? 0 : seconds; }
  NSTimeZone timeZone() const { return calendar_.timeZone(); }
  void setTimeZone(const NSTimeZone& zone);

  // The wheels, for tests and the host.
  std::shared_ptr<UIPickerView> pickerView();
  void layoutSubviews() override;

  // Internal: a wheel came to rest.
  void wheelsChanged();

 private:
  friend class zv::detail::DateWheels;
  NSDate clamp(const NSDate& date) const;
  void showDate(bool animated);
  NSDateComponents parts(const NSDate& date) const;

  UIDatePickerMode mode_ = UIDatePickerMode::DateAndTime;
  NSDate date_;
  std::optional<NSDate> minimum_;
  std::optional<NSDate> maximum_;
  int64_t minuteInterval_ = 1;
  NSTimeInterval countDown_ = 0;
  NSCalendar calendar_ = NSCalendar::currentCalendar();
  std::shared_ptr<UIPickerView> picker_;
  std::shared_ptr<zv::detail::DateWheels> wheels_;
};
