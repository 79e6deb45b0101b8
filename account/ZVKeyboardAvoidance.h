#pragma once

#include <memory>

class NSNotification;
class UIScrollView;

// The keyboard avoidance the account forms share (login, registration,
// password reset, the typed forms). Each form sits in a scroll view laid out
// from y 64, below the bar. While the keyboard shows, the scroll view ends at
// the keyboard's top, so no field sits behind it, and the active field is
// scrolled into view when it lies below the visible part; when the keyboard
// hides, the scroll view goes back to (0, 64, screen width, screen height)
// over the keyboard's own duration.
struct ZVKeyboardAvoidance {
  // "UIKeyboardDidShowNotification".
  static void keyboardShow(const std::shared_ptr<UIScrollView>& scroll, const NSNotification& notification);
  // "UIKeyboardWillHideNotification".
  static void keyboardHidden(const std::shared_ptr<UIScrollView>& scroll, const NSNotification& notification);

  // The scroll view's frame while no keyboard shows.
  static constexpr double kTop = 64;
  // The show adjustment's duration (the keyboard has slid in by then).
  static constexpr double kShowDuration = 0.25;
};
