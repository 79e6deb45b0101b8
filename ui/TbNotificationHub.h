#pragma once

#include <cstdint>
#include <memory>

#include "platform/quartz/CGGeometry.h"

class TbView;
class UIBarButtonItem;
class UIColor;
class UIFont;
class UILabel;
class UIView;

// A small red circle with a count over the corner of another view (usually a
// bar button's): a number, or a plain dot when the count is hidden. The
// circle and its label are subviews of the carrying view; the hub keeps them
// and that view.
class TbNotificationHub : public std::enable_shared_from_this<TbNotificationHub> {
 public:
  // The circle and label on the view, at the default frame: 30 points wide,
  // centred on the view's top-right corner.
  static std::shared_ptr<TbNotificationHub> initWithView(const std::shared_ptr<UIView>& view);
  // On the item's view, at 0.7 of the default size and 5 points to the left.
  static std::shared_ptr<TbNotificationHub> initWithBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item);
  ~TbNotificationHub();

  // Moves the circle and label to another view, with a new count.
  void setView(const std::shared_ptr<UIView>& view, int64_t andCount);

  // Placement.
  void setCircleAtFrame(CGRect frame);
  void moveCircleByX(double x, double Y);
  void scaleCircleSizeBy(double scale);

  // Colours and font.
  void setCircleColor(const std::shared_ptr<UIColor>& circleColor, const std::shared_ptr<UIColor>& labelColor);
  void setCountLabelFont(const std::shared_ptr<UIFont>& font);
  std::shared_ptr<UIFont> countLabelFont() const;

  // The count never goes below 0: a negative count or a decrement past 0
  // leaves 0, which hides the badge.
  uint64_t count() const { return count_; }
  void setCount(int64_t count);
  void setCountWithOutNum(int64_t count);  // as setCount, then the number hidden: a dot
  void increment() { incrementBy(1); }
  void incrementBy(int64_t amount);
  void decrement() { decrementBy(1); }
  void decrementBy(int64_t amount);
  void hideCount();
  void showCount();
  void checkZero();
  void expandToFitLargerDigits();

  // Attention.
  void pop();
  void blink();
  void bump();
  void bumpCenterY(float y);
  void setAlpha(float alpha);

  // What the hub shows, for the owner and tests.
  std::shared_ptr<UIView> hubView() const { return hubView_; }
  std::shared_ptr<TbView> redCircle() const { return redCircle_; }
  std::shared_ptr<UILabel> countLabel() const { return countLabel_; }
  CGRect initialFrame() const { return initialFrame_; }
  CGRect baseFrame() const { return baseFrame_; }
  CGPoint initialCenter() const { return initialCenter_; }
  bool isIndeterminate() const { return isIndeterminate_; }
  int curOrderMagnitude() const { return curOrderMagnitude_; }

  static constexpr CGFloat kDefaultDiameter = 30;
  // Step durations of bump and pop that the caller does not give.
  static constexpr double kBumpFirstDuration = 0.13;
  static constexpr double kPopFirstDuration = 0.05;

  TbNotificationHub() = default;

 private:
  void build(const std::shared_ptr<UIView>& view);
  void setSizeKeepingCenter(CGFloat side);

  uint64_t count_ = 0;
  std::shared_ptr<UIView> hubView_;
  std::shared_ptr<TbView> redCircle_;
  std::shared_ptr<UILabel> countLabel_;
  CGRect initialFrame_{};
  CGRect baseFrame_{};
  CGPoint initialCenter_{};
  bool isIndeterminate_ = false;
  int curOrderMagnitude_ = 1;
};
