#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSDate.h"

class UIView;

// The HUD overlay: a spinner or an icon with a short text over the key
// window. A new show replaces what is shown; a spinner stays until dismiss or
// the next show, an icon hides itself after its display time: the minimum
// display time, or longer for long texts (0.06 s a character from 1.5 s, at
// most 5 s).
class ProgressHUDOverlay {
 public:
  enum class Kind { none, spinner, info, success, error };
  enum class Style { dark = 0, light = 1 };

  static void setDefaultStyle(Style style);
  static void setMinimumDismissTimeInterval(NSTimeInterval seconds);
  static NSTimeInterval minimumDismissTimeInterval();

  static void showWithStatus(const std::string& status);
  static void showInfoWithStatus(const std::string& status);
  static void showSuccessWithStatus(const std::string& status);
  static void showErrorWithStatus(const std::string& status);
  static void dismiss();

  // What is shown now.
  static bool isVisible();
  static Kind kind();
  static Style style();
  static const std::string& status();
  static std::shared_ptr<UIView> view();
  // How long the current icon stays (0 for a spinner or nothing).
  static NSTimeInterval displayDuration();
};
