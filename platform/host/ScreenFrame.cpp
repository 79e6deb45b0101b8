/*
 * Keeps one renderer from frame to frame, asks it what changed and renders just when there is
 * damage, between beginFrameAtTime() and endFrame().
 */
#include "platform/host/ScreenFrame.h"

#include "platform/quartz/CAAnimation.h"
#include "platform/uikit/UIScreen.h"

namespace zv {

ScreenFrame::ScreenFrame() { renderer_.setBackgroundColor({0, 0, 0, 1}); }

std::vector<CGRect> ScreenFrame::build(const std::shared_ptr<UIWindow>& window, CGFloat scale) {
  if (window != window_) {
    window_ = window;
    renderer_.setLayer(window ? window->layer() : nullptr);
  }
  renderer_.setBounds(UIScreen::mainScreen()->bounds());
  renderer_.setScale(scale);
  // Layout comes before the damage is read, so that its changes belong to this frame.
  if (window) window->layoutAndDisplayIfNeeded();
  renderer_.beginFrameAtTime(CACurrentMediaTime());
  if (full_) renderer_.addUpdateRect(renderer_.bounds());
  full_ = false;
  std::vector<CGRect> damage = renderer_.updateRects();
  if (!damage.empty()) {
    renderer_.render();
    ++drawn_;
  }
  renderer_.endFrame();
  return damage;
}

void ScreenFrame::invalidate() { full_ = true; }

}  // namespace zv
