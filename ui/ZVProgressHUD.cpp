/*
 * Passes HUD requests on to the overlay. The style is a shared default of the overlay, so each
 * show method sets its own style first; otherwise the light style of one notice would carry over
 * to the next. Dismissing also tells observers through the notification centre.
 */
#include "ui/ZVProgressHUD.h"

#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"

// Setting a style keeps the minimum display time as it is: only the points
// notice changes it.
void ZVProgressHUD::setHUDStyle(int style) {
  // A style other than 1 falls back to dark.
  ProgressHUDOverlay::setDefaultStyle(style == 1 ? ProgressHUDOverlay::Style::light : ProgressHUDOverlay::Style::dark);
}

void ZVProgressHUD::show() {
  setHUDStyle(0);
  ProgressHUDOverlay::showWithStatus(NSLocalizedString("Loading"));
}

void ZVProgressHUD::showWithStatus(const std::string& status) {
  setHUDStyle(0);
  ProgressHUDOverlay::showWithStatus(status);
}

void ZVProgressHUD::showWarningWithStatus(const std::string& status) {
  setHUDStyle(0);
  // Warnings use the overlay's info notice.
  ProgressHUDOverlay::showInfoWithStatus(status);
}

void ZVProgressHUD::showSuccessWithStatus(const std::string& status) {
  setHUDStyle(0);
  ProgressHUDOverlay::showSuccessWithStatus(status);
}

void ZVProgressHUD::showSuccessWithStatus_light(const std::string& status) {
  setHUDStyle(1);
  ProgressHUDOverlay::showSuccessWithStatus(status);
}

void ZVProgressHUD::showErrorWithStatus(const std::string& status) {
  setHUDStyle(0);
  ProgressHUDOverlay::showErrorWithStatus(status);
}

void ZVProgressHUD::showErrorWithNetwork(const NSError& error) { showErrorWithStatus(ZVHelper::networkError(error)); }

void ZVProgressHUD::showSuccessWithStatus_ZCoin(const std::string& status) {
  setHUDStyle(0);
  ProgressHUDOverlay::setMinimumDismissTimeInterval(3.0);
  ProgressHUDOverlay::showSuccessWithStatus(status);
}

void ZVProgressHUD::dismiss() {
  ProgressHUDOverlay::dismiss();
  // Posted after the overlay has been told to go, and without checking whether a HUD was up, so
  // observers must accept a dismiss that had no show before it.
  NSNotificationCenter::defaultCenter()->postNotificationName(kDismissNotification);
}
