/*
 * Holds a progress value and two tint colours and draws them as a round mark.
 */
#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

class UIColor;

// A round progress mark: a filled slice that grows clockwise from the top.
class KzPhotoProgressView : public UIView {
 public:
  explicit KzPhotoProgressView(CGRect frame);

  float progress() const { return progress_; }
  void setProgress(float progress);
  std::shared_ptr<UIColor> trackTintColor() const { return trackTintColor_; }
  void setTrackTintColor(const std::shared_ptr<UIColor>& color);
  std::shared_ptr<UIColor> progressTintColor() const { return progressTintColor_; }
  void setProgressTintColor(const std::shared_ptr<UIColor>& color);

  void drawRect(CGRect rect) override;

 private:
  // Kept as given and clamped only when drawn, so progress() may return a value outside 0...1.
  float progress_ = 0;
  // A null colour is drawn as clear.
  std::shared_ptr<UIColor> trackTintColor_;
  std::shared_ptr<UIColor> progressTintColor_;
};
