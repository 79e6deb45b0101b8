#pragma once

#include <string>

#include "platform/foundation/NSError.h"

// The app's only HUD interface; screens never reach the overlay directly.
// Style 0 is every show but the light success, which uses style 1.
class ZVProgressHUD {
 public:
  // Posted on every dismiss (main thread), for observers of the HUD's end.
  static constexpr const char* kDismissNotification = "ZVProgressHUD_dismiss";

  static void setHUDStyle(int style);
  static void show();  // spinner with the text of "Loading"
  static void showWithStatus(const std::string& status);
  static void showWarningWithStatus(const std::string& status);
  static void showSuccessWithStatus(const std::string& status);
  static void showSuccessWithStatus_light(const std::string& status);
  static void showErrorWithStatus(const std::string& status);
  // The error icon with ZVHelper::networkError's text, whatever the error.
  static void showErrorWithNetwork(const NSError& error);
  // Keeps the minimum display time of 3.0 s for later HUDs too, until a style
  // is set again.
  static void showSuccessWithStatus_ZCoin(const std::string& status);
  static void dismiss();
};
