#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

// A view that shows what lies beneath it blurred, as it is at every frame
// (the real-time blur view of the outside kit), tinted by its tint colour
// when that is not clear. Its alpha mixes the blur over the sharp picture.
class RealTimeBlurView : public UIView {
 public:
  explicit RealTimeBlurView(CGRect frame);
  CGFloat blurRadius() const;
  void setBlurRadius(CGFloat radius);
  bool isDynamic() const { return dynamic_; }
  // Kept for the kit's interface: the blur is always taken at the frame drawn.
  void setDynamic(bool dynamic) { dynamic_ = dynamic; }
  void setTintColor(const std::shared_ptr<UIColor>& color) override;

 private:
  bool dynamic_ = true;
};
