#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

class UIImageView;

// The firmware screen's ring: a grey track with the part done drawn over it
// in teal from the top, clockwise, and a picture in the middle.
class ZVProgressUpdateView : public UIView {
 public:
  explicit ZVProgressUpdateView(CGRect frame);

  // 0 to 1; values outside are held at the ends.
  double progress() const { return progress_; }
  void setProgress(double progress);
  // The centre picture, made on first use.
  std::shared_ptr<UIImageView> updateImg();

  void layoutSubviews() override;
  void drawRect(CGRect rect) override;

  static constexpr CGFloat kLineWidth = 8;

 private:
  double progress_ = 0;
  std::shared_ptr<UIImageView> updateImg_;
};
