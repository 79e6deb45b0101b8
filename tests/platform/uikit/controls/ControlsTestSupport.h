#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace zv::test {

// A key window of the screen's size, as the app has.
inline std::shared_ptr<UIWindow> makeKeyWindow() {
  auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
  return window;
}

// A finger taps at a window point.
inline void tap(const std::shared_ptr<UIWindow>& window, CGPoint p) {
  window->sendTouch(1, UITouchPhaseBegan, p);
  Clock::advance(0.05);
  window->sendTouch(1, UITouchPhaseEnded, p);
}

// A finger drags from one point to another in `steps` moves over `duration`
// seconds, and lifts at the end unless `lift` is false.
inline void drag(const std::shared_ptr<UIWindow>& window, CGPoint from, CGPoint to, int steps = 10,
                 NSTimeInterval duration = 0.2, bool lift = true) {
  window->sendTouch(1, UITouchPhaseBegan, from);
  for (int i = 1; i <= steps; ++i) {
    Clock::advance(duration / steps);
    double f = static_cast<double>(i) / steps;
    window->sendTouch(1, UITouchPhaseMoved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  if (lift) window->sendTouch(1, UITouchPhaseEnded, to);
}

// Two fingers, level with each other around centre, move from `from` to `to`
// points apart in `steps` moves, then lift.
inline void pinch(const std::shared_ptr<UIWindow>& window, CGPoint centre, CGFloat from, CGFloat to, int steps = 10) {
  window->sendTouch(1, UITouchPhaseBegan, {centre.x - from / 2, centre.y});
  window->sendTouch(2, UITouchPhaseBegan, {centre.x + from / 2, centre.y});
  CGFloat d = from;
  for (int i = 1; i <= steps; ++i) {
    Clock::advance(0.02);
    d = from + (to - from) * i / steps;
    window->sendTouch(1, UITouchPhaseMoved, {centre.x - d / 2, centre.y});
    window->sendTouch(2, UITouchPhaseMoved, {centre.x + d / 2, centre.y});
  }
  window->sendTouch(1, UITouchPhaseEnded, {centre.x - d / 2, centre.y});
  window->sendTouch(2, UITouchPhaseEnded, {centre.x + d / 2, centre.y});
}

// Typing on the keyboard: each UTF-8 character is one key.
inline void typeText(const std::shared_ptr<UIWindow>& window, const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    UIKeyPress press;
    press.text = text.substr(i, n);
    press.key = c;
    window->sendKeyPress(press);
    i += n;
  }
}

inline void pressKey(const std::shared_ptr<UIWindow>& window, int key) {
  UIKeyPress press;
  press.key = key;
  window->sendKeyPress(press);
}

// Records the names of notifications as they are posted.
class NotificationLog {
 public:
  explicit NotificationLog(const std::vector<std::string>& names) {
    for (const auto& name : names) {
      NSNotificationCenter::defaultCenter()->addObserver(this, name, [this](const NSNotification& n) {
        names_.push_back(n.name);
        infos_.push_back(n.userInfo);
      });
    }
  }
  ~NotificationLog() { NSNotificationCenter::defaultCenter()->removeObserver(this); }
  const std::vector<std::string>& names() const { return names_; }
  const std::vector<nlohmann::json>& infos() const { return infos_; }
  void clear() {
    names_.clear();
    infos_.clear();
  }

 private:
  std::vector<std::string> names_;
  std::vector<nlohmann::json> infos_;
};

// The centre of a view in window coordinates.
inline CGPoint centerInWindow(const std::shared_ptr<UIView>& view) {
  CGRect b = view->bounds();
  return view->convertPointToView({CGRectGetMidX(b), CGRectGetMidY(b)}, nullptr);
}

}  // namespace zv::test
