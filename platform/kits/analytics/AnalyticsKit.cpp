/*
 * Remembers what the app passed when starting the two kits, in one process-wide state behind a
 * single mutex. Each start call raises a counter and overwrites the earlier values; the record
 * calls return copies, which can be read without the lock.
 */
#include "platform/kits/analytics/AnalyticsKit.h"

#include <mutex>

#include "platform/foundation/ResetHooks.h"

namespace {

struct KitState {
  std::mutex mutex;
  AnalyticsKit::Record analytics;
  CrashReportKit::Record crashes;
};

KitState& state() {
  // Never freed, so the pointer held by the reset hook stays valid. The hook clears the records
  // one by one because a mutex can't be assigned.
  static KitState* s = [] {
    auto* made = new KitState;
    zv::ResetHooks::add([made] {
      std::lock_guard lock(made->mutex);
      made->analytics = {};
      made->crashes = {};
    });
    return made;
  }();
  return *s;
}

}  // namespace

void AnalyticsKit::startWithAppKey(const std::string& appKey, int reportPolicy, const std::string& channelId) {
  std::lock_guard lock(state().mutex);
  auto& r = state().analytics;
  ++r.starts;
  r.hasAppKey = !appKey.empty();
  r.appKeyLength = appKey.size();
  r.reportPolicy = reportPolicy;
  r.channelId = channelId;
}

AnalyticsKit::Record AnalyticsKit::record() {
  std::lock_guard lock(state().mutex);
  return state().analytics;
}

void CrashReportKit::startWithModules(const std::vector<std::string>& modules) {
  std::lock_guard lock(state().mutex);
  ++state().crashes.starts;
  state().crashes.modules = modules;
}

CrashReportKit::Record CrashReportKit::record() {
  std::lock_guard lock(state().mutex);
  return state().crashes;
}
