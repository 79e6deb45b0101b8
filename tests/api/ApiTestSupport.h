#pragma once

// A stand-in API server on loopback for each case, with the app's base
// address pointed at it, and small helpers to wait for replies.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "api/ZVHttpAdaptor.h"
#include "api/ZVHttpRequest.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/quartz/CGGeometry.h"
#include "sim/server/ApiServer.h"

class UIImage;

namespace zv::test {

inline bool waitFor(const std::function<bool()>& pred, double realSeconds = 20.0) {
  return NSRunLoop::mainRunLoop()->runUntil(pred, realSeconds);
}

// Messages of every alert on screen (system alerts and the app's block alerts).
// Out of line, as is closeAlerts: tests that only read alerts then need no
// view class.
std::vector<std::string> visibleAlertMessages();
// Closes every alert on screen, as if its first button were tapped.
void closeAlerts();

// A blank, opaque photo of `size` points at scale 1.
std::shared_ptr<UIImage> photo(CGSize size);
// A file's bytes ("" when it cannot be read).
std::string fileContents(const std::filesystem::path& path);

// A token the outside service issued for its account, as its kit hands it
// to the app after the rider allowed the sign-in.
inline std::string issueOutsideToken(zv::sim::ApiServer& server, const std::string& service, const std::string& openid) {
  std::string token;
  server.withState([&](zv::sim::ServerState& state) { token = state.outsideTokens.issue(service, openid, "test"); });
  return token;
}

class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    zv::setAPIBaseAddress(server.baseAddress());
  }

  std::string url(const std::string& action) const { return server.baseAddress() + "newapp/index.php/Home/" + action; }

  // The fields of the action's last request (none, and a failure, when it never came).
  std::map<std::string, std::string> lastFields(const std::string& action) {
    auto received = server.lastRequest(action);
    EXPECT_TRUE(received) << action;
    return received ? received->fields() : std::map<std::string, std::string>{};
  }

  // Waits until the server has received n requests in all.
  bool waitForRequests(size_t n) {
    return waitFor([&] { return server.requestCount() >= n; });
  }

  // Logs the process's cookie jar in with the server, as the login screen
  // would have: requests that act for a user then carry its session.
  // On `otherDevice` (another host name, so another cookie) the same login
  // ends the session of this one.
  bool signIn(const std::string& username = "sample_rider", const std::string& password = "ride-along-1",
              bool otherDevice = false) {
    auto manager = AFHTTPRequestOperationManager::manager();
    bool done = false;
    bool loggedIn = false;
    const std::string address =
        otherDevice ? "http://localhost:" + std::to_string(server.port()) + "/newapp/index.php/Home/Member/login"
                    : url("Member/login");
    manager->POST(
        address, {{"username", username}, {"password", password}},
        [&](const std::shared_ptr<AFHTTPRequestOperation>&, const AFResponseObject& object) {
          loggedIn = object.json() && object.json()->value("code", "") == "04";
          done = true;
        },
        [&](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError&) { done = true; });
    return waitFor([&] { return done; }) && loggedIn;
  }

  // Waits until the adaptor has no request running: every reply block of it
  // has run by then.
  bool waitIdle(const std::shared_ptr<ZVHttpAdaptor>& adaptor) {
    return waitFor([&] { return adaptor->manager()->operationQueue()->operationCount() == 0; });
  }

  zv::sim::ApiServer server;
};

// A case of the app's requests: one request object, and the app's texts in
// English so that alerts and the HUD read alike on every machine.
class RequestTest : public ServerTest {
 protected:
  void SetUp() override;

  // Waits for the exchanges of the request (or of another one) to end.
  void finish() { finish(request); }
  void finish(const ZVHttpRequest& other) { ASSERT_TRUE(waitIdle(other.adaptor())); }
  static void closeAlerts() { zv::test::closeAlerts(); }

  // A request whose connection drops: `call` sends it, handing on the failure
  // block it is given or none; `alert` is whether the network alert shows and
  // `failureCalled` whether that block runs.
  struct Dropped {
    const char* action;
    std::function<void(ZVHttpRequest&, ZVHttpRequest::Failure)> call;
    bool alert;
    bool failureCalled;
  };
  // Sends each in turn with its connection dropped, from a screen without alerts.
  void expectOnDroppedConnection(const std::vector<Dropped>& requests);

  ZVHttpRequest request;
};

// What the HUD shows now.
struct HUDState {
  ProgressHUDOverlay::Kind kind = ProgressHUDOverlay::Kind::none;
  std::string status;
  bool operator==(const HUDState&) const = default;
};
inline HUDState hudState() {
  if (!ProgressHUDOverlay::isVisible()) return {};
  return {ProgressHUDOverlay::kind(), ProgressHUDOverlay::status()};
}
inline std::ostream& operator<<(std::ostream& out, const HUDState& state) {
  return out << "HUD(" << static_cast<int>(state.kind) << ", \"" << state.status << "\")";
}

}  // namespace zv::test
