// The position upload, the public account, the push registration and the
// WeChat payment.
#include <gtest/gtest.h>

#include "api/ZVHttpRequest.h"
#include "common/ZVBuildSettings.h"
#include "community/ZVPublicNumberTotalModel.h"
#include "community/ZVPushModel.h"
#include "platform/foundation/NSBundle.h"
#include "platform/kits/pay/WXPayKit.h"
#include "platform/kits/wechat/WXApi.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/api/ApiTestSupport.h"
#include "ui/ZVProgressHUD.h"

using zv::sim::ScriptedReply;
using zv::test::visibleAlertMessages;
using Fields = std::map<std::string, std::string>;
using Text = ZVHttpRequest::Text;

namespace {

using Outside = zv::test::RequestTest;

// A position goes only with both coordinates; missing texts go empty.
TEST_F(Outside, APositionIsSentOnlyWithBothCoordinates) {
  ASSERT_TRUE(signIn());
  // Each row gives the two coordinates and whether a request should go out. An empty text counts
  // as missing just like no value at all: "120.15" with "" sends nothing.
  struct Case {
    const char* name;
    Text longitude;
    Text latitude;
    bool sent;
  };
  const std::vector<Case> cases = {{"both", "120.15", "30.28", true},
                                   {"longitude only", "120.15", std::nullopt, false},
                                   {"latitude only", std::nullopt, "30.28", false},
                                   {"an empty one", "120.15", "", false},
                                   {"neither", std::nullopt, std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The request count adds up over the test, so it is cleared for each row to expect exactly 0
    // or 1.
    server.clearReceivedRequests();
    bool called = false;
    // The first two texts and the last are left without a value, so that the field check below can
    // show nationality, city and wnumber going out as empty texts instead of being dropped.
    request.uploadRobotLocationWithNationality(std::nullopt, std::nullopt, c.longitude, c.latitude, "en-GB", std::nullopt,
                                               [&](const auto&) { called = true; }, nullptr);
    finish();
    EXPECT_EQ(server.requestCount(), c.sent ? 1u : 0u);
    EXPECT_EQ(called, c.sent);
    if (c.sent) {
      // The whole field map is compared, so an extra field fails the test as well as a wrong or
      // absent one.
      EXPECT_EQ(lastFields("Position/position"),
                (Fields{{"nationality", ""}, {"city", ""}, {"longitude", "120.15"}, {"latitude", "30.28"},
                        {"language", "en-GB"}, {"wnumber", ""}}));
    }
  }
  // The rows after "both" send nothing, so what the server holds for user 10001 must still be the
  // first row's position. A failed ASSERT in here leaves the lambda, not the test.
  server.withState([](zv::sim::ServerState& state) {
    const auto position = state.positions.of("10001");
    ASSERT_TRUE(position) << "kept for the session's user";
    EXPECT_EQ(position->latitude, "30.28");
  });
}

// Codes 1, 2 and 3 of the position and of the push registration: the block
// for 1, a log line for the others; their failures differ.
TEST_F(Outside, PositionAndPushCodes) {
  ASSERT_TRUE(signIn());
  struct Case {
    const char* action;
    const char* code;
    bool called;
    const char* logged;  // "" nothing of its own
  };
  // The same code means different things to the two actions: "01" logs a line for the position but
  // not for the push registration, and "03" logs a different text for each. "04" and "05" stand
  // for codes without handling of their own: no block call and no line.
  const std::vector<Case> cases = {
      {"Position/position", "01", true, "成功"},      {"Position/position", "02", false, "失败"},
      {"Position/position", "03", false, "参数空"},    {"Position/position", "04", false, ""},
      {"PushNumber/index", "01", true, ""},          {"PushNumber/index", "02", false, "失败"},
      {"PushNumber/index", "03", false, "已添加"},     {"PushNumber/index", "05", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.code);
    // The reply is built for the code first and then given a known data text, which the push
    // registration's block looks for below.
    ScriptedReply reply = server.replyForCode(c.action, c.code);
    reply.data = "registered";
    server.scriptNextReply(c.action, reply);
    bool called = false;
    // Capturing has to span the sending and finish(), because the log line is written when the
    // reply is handled, not when the request is made.
    testing::internal::CaptureStderr();
    if (std::string(c.action) == "Position/position") {
      request.uploadRobotLocationWithNationality("CN", "Hangzhou", "120.1", "30.2", "en-GB", "ZV2A0000000001",
                                                 [&](const auto&) { called = true; }, nullptr);
    } else {
      // The flag depends on the model's data, so a block called with an unfilled model counts as
      // not called.
      request.pushNotificationWithRobotType("2", [&](const auto& model) { called = model->data == "registered"; },
                                            nullptr);
    }
    finish();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(called, c.called);
    // Every row is checked against all four texts: the expected one must be there and the other
    // three must not. An empty logged value equals none of them, so such a row requires all four
    // to be absent.
    for (const char* line : {"成功", "失败", "参数空", "已添加"}) {
      const bool expected = std::string(line) == c.logged;
      EXPECT_EQ(log.find(std::string(line) + "\n") != std::string::npos, expected) << line;
    }
  }
  EXPECT_EQ(lastFields("PushNumber/index"), (Fields{{"type", "2"}}));

  // A failed position shows the network alert and reaches the error block; a
  // failed push registration is only logged.
  expectOnDroppedConnection({{"Position/position",
                              [](ZVHttpRequest& r, auto f) {
                                r.uploadRobotLocationWithNationality("", "", "1", "2", "en", "", nullptr, f);
                              },
                              true, true}});
  testing::internal::CaptureStderr();
  expectOnDroppedConnection(
      {{"PushNumber/index", [](ZVHttpRequest& r, auto f) { r.pushNotificationWithRobotType("2", nullptr, f); }, false, false}});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("上传车辆型号错误"), std::string::npos);
  // Without a type nothing is sent, so the count must stay where it was after the dropped requests
  // above.
  const size_t before = server.requestCount();
  request.pushNotificationWithRobotType(std::nullopt, nullptr, nullptr);
  finish();
  EXPECT_EQ(server.requestCount(), before);
}

// The server's registration: once per line and rider.
TEST_F(Outside, PushRegistrationOncePerLine) {
  ASSERT_TRUE(signIn());
  std::vector<std::string> seen;
  // Three registrations go out one after the other, each finished before the next. Just the first
  // reaches the success block; neither the repeated "2" nor the "7" adds an entry.
  for (const char* line : {"2", "2", "7"}) {
    request.pushNotificationWithRobotType(line, [&](const auto& m) { seen.push_back(m->uid + ":" + m->type); }, nullptr);
    finish();
  }
  EXPECT_EQ(seen, std::vector<std::string>{"10001:2"});
}

// The banner whatever its code, and its read mark.
TEST_F(Outside, PublicAccountBannerAndReadMark) {
  ASSERT_TRUE(signIn());
  std::shared_ptr<ZVPublicNumberTotalModel> got;
  request.publicNumberReuqestDataSuccess([&](const auto& m) { got = m; }, nullptr);
  finish();
  EXPECT_EQ(lastFields("Generalize/index"), (Fields{{"language", "en-GB"}, {"platform", "iOS"}}));
  ASSERT_TRUE(got && got->data);
  // The reply's code is text on the wire but a number in the model: "01" arrives as 1, and "02"
  // further down as 2.
  EXPECT_EQ(got->code, 1);
  EXPECT_EQ(got->unread, 1);
  EXPECT_EQ(got->data->account, "Zelvane");
  EXPECT_FALSE(got->data->package.empty());

  request.publicNumberMarkData();
  finish();
  EXPECT_EQ(lastFields("Generalize/read"), Fields{});
  // Asking again shows that the mark was kept by the server: unread goes from 1 to 0 without the
  // client changing its own model.
  request.publicNumberReuqestDataSuccess([&](const auto& m) { got = m; }, nullptr);
  finish();
  EXPECT_EQ(got->unread, 0);

  server.scriptNextReply("Generalize/index", server.replyForCode("Generalize/index", "02"));
  // The model from the earlier request is dropped first; otherwise a block that was never called
  // would go unnoticed.
  got.reset();
  request.publicNumberReuqestDataSuccess([&](const auto& m) { got = m; }, nullptr);
  finish();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->code, 2);

  bool failed = false;
  // Both actions lose their connection, and both do so silently: the error block passed for the
  // banner is not called, and no alert comes up for either request.
  for (const char* action : {"Generalize/index", "Generalize/read"}) {
    server.scriptNextReply(action, ScriptedReply::dropConnection());
  }
  request.publicNumberReuqestDataSuccess(nullptr, [&](const NSError&) { failed = true; });
  request.publicNumberMarkData();
  finish();
  EXPECT_FALSE(failed);
  EXPECT_TRUE(visibleAlertMessages().empty());
}

// The payment: no WeChat is told by the helper; a request WeChat did not take
// shows the "支付失败" alert with the answer; a handed-over one shows nothing.
TEST(Pay, TheAlertShowsWhatThePaymentRequestAnswered) {
  PayReq order;
  order.partnerId = "1900000109";
  order.prepayId = "wx-prepay-1";
  // A message beginning with "s_" is a key to be localized before comparing; other texts are
  // expected as they stand. The sent number is how many requests this one payment hands to WeChat.
  struct Case {
    const char* name;
    bool installed;
    std::function<void()> configure;
    std::string title;    // of the one alert ("" none)
    std::string message;
    int sent;
  };
  // The first row has a valid order ready, so the missing WeChat alone stops it. A refusal with a
  // text shows that text, while an empty refusal falls back to the localized s_pay_no_order.
  const std::vector<Case> cases = {
      {"no WeChat", false, [&] { zv::WXPayKitSimulator::setOrder(order); }, "", "s_app_intro", 0},
      {"order refused", true, [] { zv::WXPayKitSimulator::setRefusal("Order closed"); }, "支付失败", "Order closed", 0},
      {"no order", true, [] { zv::WXPayKitSimulator::setRefusal(""); }, "支付失败", "s_pay_no_order", 0},
      {"handed to WeChat", true, [&] { zv::WXPayKitSimulator::setOrder(order); }, "", "", 1},
  };
  ::setenv(zv::kSettingWechatPayAppId, "wxd930ea5d5a258f4f", 1);
  // Registration reads the app id from the environment, so the variable must be set before this
  // call. It is removed right after, which keeps it away from the later test that needs an
  // unconfigured app.
  ZVHttpRequest::registerWX();
  ::unsetenv(zv::kSettingWechatPayAppId);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Alerts stay visible until closed, so one left by the previous row would be counted in this
    // one.
    zv::test::closeAlerts();
    zv::WXApiSimulator::setInstalled(c.installed);
    c.configure();
    // The simulator's counter runs on across the rows, so the row's own requests are the
    // difference: 0 for the first three and 1 for the last.
    const int sentBefore = zv::WXApiSimulator::sentRequests();
    ZVHttpRequest::wxPay();
    const auto alerts = UIAlertView::visibleAlerts();
    const std::string message = c.message.rfind("s_", 0) == 0 ? NSLocalizedString(c.message) : c.message;
    if (c.message.empty()) {
      EXPECT_TRUE(alerts.empty());
    } else {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0]->title(), c.title);
      EXPECT_EQ(alerts[0]->message(), message);
      // The button count is asserted before the title at index 0 is read, so a missing button ends
      // the test here.
      ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
      EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), NSLocalizedString("Sure"));
    }
    EXPECT_EQ(zv::WXApiSimulator::sentRequests() - sentBefore, c.sent);
  }
}

// Unconfigured, as on the desktop, the payment finds no WeChat and says so.
TEST(Pay, OnTheDesktopThereIsNoWeChat) {
  ZVHttpRequest::registerWX();
  ZVHttpRequest::wxPay();
  EXPECT_EQ(visibleAlertMessages(), std::vector<std::string>{NSLocalizedString("s_app_intro")});
  // Whether WeChat is there is settled before an order is asked for, so the pay kit has not been
  // contacted at all.
  EXPECT_EQ(zv::WXPayKitSimulator::orderRequests(), 0);
}

}  // namespace
