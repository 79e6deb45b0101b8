#pragma once

#include <string>

// App-level chores: starting usage analytics and crash reporting, and the
// app's version.
struct ZVAppHelper {
  // Starts usage analytics (the build setting ZV_ANALYTICS_APP_KEY, report
  // policy 0, no channel), then crash reporting. Once, at launch.
  static void track();
  // The bundle's marketing version ("CFBundleShortVersionString").
  static std::string currentVersion();
  // The user default "kAppLastVersion" (a float).
  static double lastVersion();
  static bool isNewVersion() { return false; }
  static void setupMap() {}
  // Asks the server whether this version must be updated; a yes is only logged.
  static void forceUpdate();
};
