#pragma once

// The shared services object. Only the disconnect alert exists so far; the
// rest of the services, and the alert itself, arrive with the app's
// foundation.
class ZVHelper {
 public:
  // Name of the notification the stand-in alert posts (main thread).
  static constexpr const char* kDisconnectAlertShowNotification = "ZVHelper_disconnectAlertShow";

  // Tells the rider the vehicle's link was lost. Stand-in: posts
  // kDisconnectAlertShowNotification until the alert view exists.
  static void disconnectAlertShow();
};
