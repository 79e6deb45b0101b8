#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

class UIImage;

// The camera picture behind the dashboard's ring.
class ZVBackgroundCameraView : public UIView {
 public:
  static constexpr unsigned kPositionBack = 1;
  static constexpr unsigned kPositionFront = 2;
  ZVBackgroundCameraView(CGRect frame, unsigned position);
  ZVBackgroundCameraView(CGRect frame, unsigned position, bool blur);
  void openCamera() {}
  void closeCamera() {}
};
