/*
 * Starts a server for a test case and layers its helpers: logIn() goes through code(), code()
 * through send(), and send() posts to address() and runs the main run loop until a callback
 * reports. The session lives in the client's cookies, so a login governs the later calls made to
 * the same host name. The other host name reaches the same server with cookies of its own.
 */
#pragma once

// A stand-in server for each case and a client that speaks to it as the
// app's HTTP client does, keeping the cookie of a login.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/NSRunLoop.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "sim/server/ApiServer.h"

namespace zv::test {

// Callbacks can run while a test waits here; a false result means that pred did not come true
// within the limit.
inline bool waitFor(const std::function<bool()>& pred) { return NSRunLoop::mainRunLoop()->runUntil(pred, 20.0); }

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> fixtureBytes(const zv::sim::ApiServer& server, const std::string& name) {
  std::ifstream in(std::filesystem::path(server.fixturesDirectory()) / "files" / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  const std::string text = out.str();
  return {text.begin(), text.end()};
}

class EndpointTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    manager = AFHTTPRequestOperationManager::manager();
    manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  }

  // Cookies are kept per host: "127.0.0.1" and "localhost" are two devices.
  std::string address(const std::string& action, bool otherDevice = false) const {
    const std::string host = otherDevice ? "http://localhost:" : "http://127.0.0.1:";
    return host + std::to_string(server.port()) + "/newapp/index.php/Home/" + action;
  }

  nlohmann::json send(const std::string& action, const nlohmann::json& fields = nullptr, bool otherDevice = false,
            const std::vector<std::vector<uint8_t>>& files = {}) {
    // Stays null when the request fails; a body that is not JSON makes it a discarded value.
    nlohmann::json reply;
    bool done = false;
    auto success = [&](const auto&, const AFResponseObject& object) {
      reply = nlohmann::json::parse(std::string(object.data()->begin(), object.data()->end()), nullptr, false);
      done = true;
    };
    auto failure = [&](const auto&, const NSError&) { done = true; };
    if (files.empty()) {
      manager->POST(address(action, otherDevice), fields, success, failure);
    } else {
      manager->POST(
          address(action, otherDevice), fields,
          [&](AFMultipartFormData& form) {
            for (size_t i = 0; i < files.size(); ++i) {
              // The server's reply lists the pictures under these same names, Filedata0, Filedata1
              // and so on.
              form.appendPartWithFileData(files[i], "Filedata" + std::to_string(i), "image.png", "FILES");
            }
          },
          success, failure);
    }
    EXPECT_TRUE(waitFor([&] { return done; })) << action;
    return reply;
  }
  std::string code(const std::string& action, const nlohmann::json& fields = nullptr, bool otherDevice = false) {
    // The default is for an object without a code. On a null or discarded reply value() throws,
    // which fails the case.
    return send(action, fields, otherDevice).value("code", "(none)");
  }

  void logIn(const std::string& username, const std::string& password, bool otherDevice = false) {
    // This action answers a good login with 04, not 01. The assertion returns from this helper
    // alone, so the calling case goes on.
    ASSERT_EQ(code("Member/login", {{"username", username}, {"password", password}}, otherDevice), "04");
  }

  zv::sim::ApiServer server;
  std::shared_ptr<AFHTTPRequestOperationManager> manager;
};

}  // namespace zv::test
