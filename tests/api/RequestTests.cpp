// The request object's recipe and its failure handler.
#include <gtest/gtest.h>

#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/api/ApiTestSupport.h"
#include "ui/UIAlertView+quicksetting.h"

using nlohmann::json;
using zv::sim::ScriptedReply;
using zv::test::waitFor;

namespace {

TEST(ZVHttpRequestRecipe, URLIsBaseAddressServerPathAndAction) {
  // The base address already ends in a slash, so the server path follows it directly. The action
  // comes last and keeps its own slash: "Errorcode/error" ends up after ".../Home/".
  zv::setAPIBaseAddress("https://api.example.org/v2/");
  EXPECT_EQ(ZVHttpRequest::URLForPath("Errorcode/error"), "https://api.example.org/v2/newapp/index.php/Home/Errorcode/error");
  EXPECT_EQ(ZVHttpRequest::URLForPath(std::string("Index/") + "authcount"),
            "https://api.example.org/v2/newapp/index.php/Home/Index/authcount");
  // With these parameters finalParas adds and drops nothing: one entry goes in and the same one
  // comes out.
  EXPECT_EQ(ZVHttpRequest::finalParas({{"a", 1}}), json({{"a", 1}}));
}

TEST(ZVHttpRequestRecipe, LanguageIsThePhonesFirstPreferredLanguage) {
  // The preference holds a list. Its first entry is expected whole, with script and region, and is
  // not cut down to "zh".
  NSUserDefaults::standardUserDefaults()->setObject(json{"zh-Hans-CN", "en"}, "AppleLanguages");
  EXPECT_EQ(ZVHttpRequest::language(), "zh-Hans-CN");
}

TEST(ZVHttpRequestRecipe, ShowErrorPutsUpTheNetworkAlertWithOneButton) {
  ZVHttpRequest::showError(NSError(NSURLErrorDomain, NSURLErrorTimedOut));
  const auto alerts = UIAlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "");
  EXPECT_EQ(alerts[0]->tag(), 0);
  EXPECT_EQ(alerts[0]->message(), ZVHelper::networkError(NSError(NSURLErrorDomain, NSURLErrorTimedOut)));
  ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
  EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), NSLocalizedString("Sure"));
}

class Delegate : public UIAlertViewDelegate {
 public:
  // Keeps the taps in order, so the comparison with {1} below catches a wrong index as well as a
  // tap reported twice.
  void alertViewClickedButtonAtIndex(UIAlertView*, int64_t index) override { clicked.push_back(index); }
  std::vector<int64_t> clicked;
};

TEST(UIAlertViewQuicksetting, OneAndTwoButtonAlertsShowAtOnce) {
  auto delegate = std::make_shared<Delegate>();
  auto one = UIAlertViewQuicksetting::alertViewWithTitle("T", 7, "M", delegate);
  EXPECT_TRUE(one->isVisible());
  EXPECT_EQ(one->tag(), 7);
  EXPECT_EQ(one->numberOfButtons(), 1);
  EXPECT_EQ(one->cancelButtonIndex(), 0);

  // This overload takes one more text than the call above: "Go" becomes the button at index 1, and
  // the cancel button is put before it at index 0.
  auto two = UIAlertViewQuicksetting::alertViewWithTitle("T", 8, "Go", "M2", delegate);
  EXPECT_EQ(two->numberOfButtons(), 2);
  EXPECT_EQ(two->buttonTitleAtIndex(0), NSLocalizedString("Cancel"));
  EXPECT_EQ(two->buttonTitleAtIndex(1), "Go");
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 2u);
  two->tapButtonAtIndex(1);
  EXPECT_EQ(delegate->clicked, std::vector<int64_t>{1});
}

class UnreadRequest : public zv::test::ServerTest {};

TEST_F(UnreadRequest, IsSentAndHandsTheModelForCodeOne) {
  ASSERT_TRUE(signIn());  // the counts are the session's user's
  std::shared_ptr<ZVMessageUnreadModel> model;
  int calls = 0;
  ZVHttpRequest request;
  request.loadUnreadWithSuccess(
      [&](const std::shared_ptr<ZVMessageUnreadModel>& m) {
        ++calls;
        model = m;
      },
      nullptr);
  // The reply comes later, and the block writes to locals of this test by reference, so the test
  // has to wait here before it reads them.
  ASSERT_TRUE(waitFor([&] { return calls > 0; }));
  ASSERT_TRUE(model && model->data);
  EXPECT_EQ(model->code, 1);
  EXPECT_EQ(model->data->sum(), 4);
  EXPECT_EQ(server.lastRequest()->action, "News/unread");
  EXPECT_TRUE(server.lastRequest()->form.empty());

  // The reply carries usable data, so the missing call can only come from its code 2.
  server.scriptNextReply("News/unread", ScriptedReply::withCode("02", "", json{{"letter_count", 3}}));
  request.loadUnreadWithSuccess([&](const std::shared_ptr<ZVMessageUnreadModel>&) { ++calls; }, nullptr);
  // No call is expected, so there is none to wait for. An idle adaptor shows that the reply has
  // been dealt with, and calls must still be 1 from the first request.
  ASSERT_TRUE(waitIdle(request.adaptor()));
  EXPECT_EQ(calls, 1) << "only code 1 is shown";
}

}  // namespace

namespace {

TEST_F(UnreadRequest, CancelEndsTheObjectsRunningRequests) {
  // The held reply keeps the request running. Together with the wait for its arrival at the server
  // this makes sure that cancel() meets a request under way and not one already answered.
  server.scriptNextReply("News/unread", ScriptedReply::hold());
  ZVHttpRequest request;
  std::vector<int64_t> errors;
  int successes = 0;
  request.loadUnreadWithSuccess([&](const std::shared_ptr<ZVMessageUnreadModel>&) { ++successes; },
                                [&](const NSError& error) { errors.push_back(error.code()); });
  ASSERT_TRUE(waitForRequests(1));
  request.cancel();
  ASSERT_TRUE(waitIdle(request.adaptor()));
  // Cancelling is reported through the failure block, exactly once and with the cancelled code.
  EXPECT_EQ(errors, std::vector<int64_t>{NSURLErrorCancelled});
  EXPECT_EQ(successes, 0);
}

}  // namespace
