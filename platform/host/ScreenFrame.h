#pragma once

#include <memory>
#include <vector>

#include "platform/quartz/CARenderer.h"
#include "platform/uikit/UIWindow.h"

namespace zv {

// The picture of the screen that the desktop window shows, kept from frame to
// frame: each frame lays the key window out, redraws the contents that need
// it and draws only what changed since the last frame, at the window's scale.
class ScreenFrame {
 public:
  ScreenFrame();
  // Builds the next frame of window (its presentation values now) at scale
  // pixels per point over the main screen's bounds; answers the rectangles
  // redrawn, in pixels of the picture (none when nothing changed).
  std::vector<CGRect> build(const std::shared_ptr<UIWindow>& window, CGFloat scale);
  // Redraws everything in the next frame.
  void invalidate();
  // How many frames drew something.
  int drawnFrames() const { return drawn_; }
  CARenderer& renderer() { return renderer_; }

 private:
  CARenderer renderer_;
  std::shared_ptr<UIWindow> window_;
  int drawn_ = 0;
  bool full_ = false;
};

}  // namespace zv
