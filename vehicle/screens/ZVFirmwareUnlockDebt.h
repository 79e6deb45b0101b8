#pragma once

#include <mutex>
#include <string>

// A vehicle that an update locked and could not unlock because the link went:
// the unlock is owed and sent as soon as that vehicle (by serial) is heard
// again on a new connection. Held for the run of the app.
class ZVFirmwareUnlockDebt {
 public:
  // Any thread. An empty serial owes nothing.
  static void owe(const std::string& serial);
  // The serial the unlock is owed to, or "".
  static std::string owedTo();

  ~ZVFirmwareUnlockDebt();

 private:
  void heard();

  std::mutex mutex_;
  std::string serial_;
};
