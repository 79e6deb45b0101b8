// The total-mileage check from a simulated vehicle to the server and its
// medal notification, and the shared services' upload and notification.
#include <gtest/gtest.h>

#include <atomic>

#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/uikit/UILocalNotification.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/UIImage.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

using nlohmann::json;
using zv::sim::ScriptedReply;
using zv::test::photo;
using zv::test::waitFor;

namespace {

// Puts a simulated vehicle next to the test server, so that a mileage check runs its whole way:
// registers are read over the link, then the value is uploaded. A test connects first, scripts the
// server's reply and then runs the check; connecting alone uploads nothing.
class MileageCheck : public zv::test::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    zv::sim::VehicleConfig config;
    config.line = 2;
    config.number = 7;
    vehicle = zv::sim::SimulatedVehicle::make(config);
    vehicle->install();
    vehicle->setRiding(false);
    // The register holds metres and the upload carries kilometres with one decimal: 1234567 m is
    // 1234.567 km and is sent as "1234.6".
    vehicle->mainBoard().setU32(183, 1234567);  // metres
  }
  void TearDown() override {
    // The link is closed and the clock moved on while the vehicle is still installed, so the
    // disconnection can run its course before its other end is taken away.
    BLEComunicationManager::sharedManager()->disconnectDevice();
    Clock::advance(0.5);
    vehicle->uninstall();
  }

  // As the search screen does on a tap; `recognise` false leaves the vehicle
  // unnamed.
  void connect(bool recognise = true) {
    // A failed ASSERT leaves this helper but not the calling test, which is why a test that needs
    // a recognised vehicle checks the name itself.
    ASSERT_TRUE(zv::test::connectListed(*vehicle));
    if (!recognise) gRobotName.clear();
    // The check needs a full serial of 14 characters. If the connection has not brought one, the
    // vehicle's own serial is written into the register mirror at 16, where the adaptor reads it
    // from.
    if (ZVRobotAdaptor::robotSerialNumber().size() != 14) {
      const std::string serial = vehicle->serial();
      ZVCmdMap.storeBytes(16, reinterpret_cast<const uint8_t*>(serial.data()), serial.size());
    }
  }

  // Runs the check: the vehicle answers on the clock, then the upload goes out.
  void runCheck() {
    // The temporary is released at the end of this statement, before the vehicle has answered, so
    // the check must not depend on its caller keeping the request object.
    ZVHttpRequest::init()->checkTotalMileage();  // the object goes at once
    Clock::advance(2.0);
  }

  std::shared_ptr<zv::sim::SimulatedVehicle> vehicle;
};

TEST_F(MileageCheck, UploadsTheVehiclesMileageAndAnnouncesAMedal) {
  connect();
  ASSERT_FALSE(gRobotName.empty());
  // The medal is announced for the inner value "2", and the notification takes its text from
  // medal_remind. The reply's own code is "02" here, so an announcement is not tied to "01".
  server.scriptNextReply(
      "ConnectMedal/areaconnect",
      ScriptedReply::rawBody(R"({"code":"02","desc":"ok","medal":{"medal":"2","medal_remind":"1000 km medal!"}})",
                             "application/json"));
  runCheck();
  auto& center = zv::LocalNotificationCenter::shared();
  // The upload's reply comes over a real connection and not on the simulated clock, so the test
  // has to wait for the notification instead of advancing time.
  ASSERT_TRUE(waitFor([&] { return !center.deliveredLocalNotifications().empty(); }));
  const auto request = server.lastRequest("ConnectMedal/areaconnect");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("mileage"), "1234.6");
  EXPECT_EQ(request->field("wnumber"), ZVRobotAdaptor::robotSerialNumber());
  EXPECT_EQ(request->field("is_small"), "2");
  const auto delivered = center.deliveredLocalNotifications();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0]->alertBody, "1000 km medal!");
  EXPECT_EQ(delivered[0]->userInfo, json({{"key", "medalRemind"}}));
}

TEST_F(MileageCheck, RepliesWithoutAMedalOrARefusedCodeAnnounceNothing) {
  connect();
  // Each reply breaks one condition: a medal value of "1", a medal that is text instead of an
  // object, a refused code "04" despite medal 2, and no reply at all.
  const std::vector<ScriptedReply> replies = {
      ScriptedReply::rawBody(R"({"code":"01","medal":{"medal":"1","medal_remind":"x"}})", "application/json"),
      ScriptedReply::rawBody(R"({"code":"01","medal":"2"})", "application/json"),
      ScriptedReply::rawBody(R"({"code":"04","medal":{"medal":2,"medal_remind":"x"}})", "application/json"),
      ScriptedReply::dropConnection(),
  };
  size_t sent = 0;
  for (const auto& reply : replies) {
    server.scriptNextReply("ConnectMedal/areaconnect", reply);
    runCheck();
    // The count is the running total, 1 to 4 in this loop. Waiting for each request to arrive
    // makes it take its own scripted reply before the next one is set.
    ASSERT_TRUE(waitForRequests(++sent));
  }
  // A last, medal-less round trip: everything before it has been answered.
  server.scriptNextReply("ConnectMedal/areaconnect", ScriptedReply::withCode("01"));
  runCheck();
  ASSERT_TRUE(waitForRequests(++sent));
  // Nothing visible happens when no medal is announced, so there is no event to wait for. A
  // further request that is seen through to its end gives the earlier replies time to be handled
  // before the centre is checked.
  ZVHttpRequest probe;
  probe.getServerKeySuccess(nullptr, nullptr);
  ASSERT_TRUE(waitIdle(probe.adaptor()));
  EXPECT_TRUE(zv::LocalNotificationCenter::shared().deliveredLocalNotifications().empty());
  EXPECT_TRUE(zv::LocalNotificationCenter::shared().scheduledLocalNotifications().empty());
}

TEST_F(MileageCheck, AnUnknownVehicleIsNotUploaded) {
  connect(false);
  runCheck();
  // The name is put back so that the second check fails on the serial alone; the first one had
  // failed on the empty name.
  gRobotName = vehicle->name();
  // The sixth byte is the terminating zero, which ends the text in the mirror after "SHORT".
  ZVCmdMap.storeBytes(16, reinterpret_cast<const uint8_t*>("SHORT"), 6);  // 5 characters
  runCheck();
  ZVHttpRequest probe;
  probe.getServerKeySuccess(nullptr, nullptr);
  ASSERT_TRUE(waitIdle(probe.adaptor()));
  // The single request is the probe's own App/app, so neither of the two checks sent anything.
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.lastRequest()->action, "App/app");
}

class HelperRequests : public zv::test::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    ASSERT_TRUE(signIn());  // uploads are filed for the session's user
  }
  // Runs the upload on a global queue, as the community's sending does.
  json upload(const std::vector<std::shared_ptr<UIImage>>& photos) {
    // The result and the flag are shared with the block, which may outlive this call if the wait
    // gives up. Starting from "pending" tells an upload that never ran from one that returned
    // null.
    auto result = std::make_shared<json>("pending");
    auto done = std::make_shared<std::atomic<bool>>(false);
    const std::string address = url("Circle/upload_new");
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [=] {
      *result = ZVHelper::sharedManager()->PostImagesToServer(address, {{"uid", "10001"}, {"mac", "m"}}, photos);
      *done = true;
    });
    // The block writes the result before it sets the atomic flag, so once the flag is seen the
    // result is complete and can be read from this thread.
    EXPECT_TRUE(waitFor([&] { return done->load(); }));
    return *result;
  }
};

TEST_F(HelperRequests, PostImagesToServerWaitsForTheReplyOfEveryPhoto) {
  const json reply = upload({photo({4, 4}), photo({6, 3}), photo({2, 2})});
  ASSERT_TRUE(reply.is_object());
  EXPECT_EQ(reply["code"], "01");
  for (const char* key : {"Filedata0", "Filedata1", "Filedata2"}) EXPECT_TRUE(reply["data"].contains(key)) << key;

  const auto request = server.lastRequest("Circle/upload_new");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("uid"), "10001");
  const auto files = request->fileParts();
  ASSERT_EQ(files.size(), 3u);
  // Part i must carry the name Filedata followed by i, so three photos give Filedata0 to Filedata2
  // in the order they were passed.
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i]->name, "Filedata" + std::to_string(i));
    EXPECT_EQ(files[i]->data[0], 0xFF);
  }
}

TEST_F(HelperRequests, PostImagesToServerGivesNullWithoutAUsableReply) {
  server.scriptNextReply("Circle/upload_new", ScriptedReply::dropConnection());
  EXPECT_TRUE(upload({photo({4, 4})}).is_null());
  server.scriptNextReply("Circle/upload_new", ScriptedReply::rawBody("<html>"));
  // An empty photo list still makes a request, as the next line shows by finding it on the server
  // with no file parts.
  EXPECT_TRUE(upload({}).is_null());
  EXPECT_TRUE(server.lastRequest("Circle/upload_new")->fileParts().empty());
  // Nested too deep to take in safely.
  server.scriptNextReply("Circle/upload_new", ScriptedReply::rawBody("{\"data\":" + std::string(200000, '[') +
                                                                         std::string(200000, ']') + "}",
                                                                     "application/json"));
  // The body is well-formed JSON with 200000 arrays inside each other, so the null comes from its
  // depth and not from a syntax error.
  EXPECT_TRUE(upload({}).is_null());

  // A held reply times out on the clock while the thread waits.
  server.scriptNextReply("Circle/upload_new", ScriptedReply::hold());
  auto result = std::make_shared<json>("pending");
  auto done = std::make_shared<std::atomic<bool>>(false);
  const std::string address = url("Circle/upload_new");
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [=] {
    *result = ZVHelper::sharedManager()->PostImagesToServer(address, nullptr, {});
    *done = true;
  });
  ASSERT_TRUE(waitForRequests(5));  // the sign-in, three uploads, and the held one
  // The clock is moved after the held request has reached the server, so its time limit is already
  // running; 61 seconds take it past the end.
  Clock::advance(61.0);
  ASSERT_TRUE(waitFor([&] { return done->load(); }));
  EXPECT_TRUE(result->is_null());

  // On the main thread it would wait forever: it refuses.
  EXPECT_TRUE(ZVHelper::sharedManager()->PostImagesToServer(address, nullptr, {}).is_null());
}

TEST(LocalNotification, IsScheduledWithTheDictionaryAndText) {
  auto& center = zv::LocalNotificationCenter::shared();
  ZVHelper::sharedManager()->localNotificationWithDic({{"key", "medalRemind"}}, "A medal!");
  // The notification is handed over through the clock's queue, so it is flushed before the
  // delivered ones are counted.
  Clock::flush();
  ASSERT_EQ(center.deliveredLocalNotifications().size(), 1u);
  EXPECT_EQ(center.deliveredLocalNotifications()[0]->alertBody, "A medal!");
  EXPECT_EQ(center.deliveredLocalNotifications()[0]->userInfo["key"], "medalRemind");
}

}  // namespace
