#pragma once

// The app's only HUD interface. Only dismiss exists so far; the overlay
// itself arrives with the app's UI kit.
class ZVProgressHUD {
 public:
  // Name of the notification the stand-in posts (main thread).
  static constexpr const char* kDismissNotification = "ZVProgressHUD_dismiss";

  // Stand-in: posts kDismissNotification until the HUD overlay exists.
  static void dismiss();
};
