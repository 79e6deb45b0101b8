#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

class KzPhotoProgressView;
class UILabel;

// Covers the screen while a picture loads: the round progress in the middle,
// or the failure text when the load failed.
class KzPhotoLoadingView : public UIView {
 public:
  KzPhotoLoadingView();

  float progress() const { return progress_; }
  // Values outside 0...1 are brought into it.
  void setProgress(float progress);
  void showLoading();
  void showFailure();
  // Always the main screen's bounds, whatever is asked.
  void setFrame(CGRect frame) override;

  std::shared_ptr<KzPhotoProgressView> progressView() const { return progressView_; }
  std::shared_ptr<UILabel> failureLabel() const { return failureLabel_; }

 private:
  float progress_ = 0;
  std::shared_ptr<UILabel> failureLabel_;
  std::shared_ptr<KzPhotoProgressView> progressView_;
};
