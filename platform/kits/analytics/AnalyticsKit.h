#pragma once

#include <string>
#include <vector>

// The usage-analytics and crash-reporting kits. Nothing is sent from the
// desktop: each kit keeps what the app handed it, so that the host and the
// tests can read it back.
class AnalyticsKit {
 public:
  // reportPolicy 0 sends events at once; the channel id names the store ("" for none).
  static void startWithAppKey(const std::string& appKey, int reportPolicy, const std::string& channelId);

  struct Record {
    int starts = 0;
    bool hasAppKey = false;  // the key itself is never kept readable
    size_t appKeyLength = 0;
    int reportPolicy = -1;
    std::string channelId;
  };
  static Record record();
};

class CrashReportKit {
 public:
  // The crash-report module the app hands the kit when it starts it.
  static constexpr const char* kCrashReportModule = "CrashReporter";
  static void startWithModules(const std::vector<std::string>& modules);

  struct Record {
    int starts = 0;
    std::vector<std::string> modules;
  };
  static Record record();
};
