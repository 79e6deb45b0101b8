#pragma once

// A stand-in API server on loopback for each case, with the app's base
// address pointed at it, and small helpers to wait for replies.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/ZVHttpAdaptor.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "sim/server/ApiServer.h"

namespace zv::test {

inline bool waitFor(const std::function<bool()>& pred, double realSeconds = 20.0) {
  return NSRunLoop::mainRunLoop()->runUntil(pred, realSeconds);
}

// Messages of every alert on screen (system alerts and the app's block alerts).
inline std::vector<std::string> visibleAlertMessages() {
  std::vector<std::string> out;
  for (const auto& alert : UIAlertView::visibleAlerts()) out.push_back(alert->message());
  return out;
}

class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    zv::setAPIBaseAddress(server.baseAddress());
  }

  std::string url(const std::string& action) const { return server.baseAddress() + "newapp/index.php/Home/" + action; }

  // Waits until the server has received n requests in all.
  bool waitForRequests(size_t n) {
    return waitFor([&] { return server.requestCount() >= n; });
  }

  // Waits until the adaptor has no request running: every reply block of it
  // has run by then.
  bool waitIdle(const std::shared_ptr<ZVHttpAdaptor>& adaptor) {
    return waitFor([&] { return adaptor->manager()->operationQueue()->operationCount() == 0; });
  }

  zv::sim::ApiServer server;
};

}  // namespace zv::test
