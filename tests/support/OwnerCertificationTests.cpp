// Owner certification against the stand-in server: the list as the server
// gives it, the send button's states, the codes, and a row's release form.
#include <gtest/gtest.h>

#include "account/ZVTextFieldCollectionVC.h"
#include "platform/foundation/NSBundle.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UITableView.h"
#include "support/ZVOwerAuthVC.h"
#include "tests/account/LoginTestSupport.h"

namespace {

using zv::sim::ScriptedReply;
using zv::test::hudState;
using zv::test::HUDState;
using Kind = ProgressHUDOverlay::Kind;

std::string Lc(const char* key) { return NSLocalizedString(key); }

class OwnerCertification : public zv::test::LoginScreenTest {
 protected:
  // Logs in through the real login screen, because the certification screen is reached as a
  // signed-in user. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    LoginScreenTest::SetUp();
    type(login->userNameFild(), "sample_rider");
    type(login->passwordFild(), "ride-along-1");
    tap(login->login());
    ASSERT_TRUE(settle("Member/login"));
    ASSERT_TRUE(onSearchRoot());
  }
  // Opens the screen with the list reply given (or the server's own).
  std::shared_ptr<ZVOwerAuthVC> open(const nlohmann::json* reply = nullptr) {
    // Old requests are cleared and the reply is queued before the push, because the screen asks
    // for the list as it opens.
    server.clearReceivedRequests();
    if (reply) server.scriptNextReply("Index/authcount", ScriptedReply::rawBody(reply->dump(), "application/json"));
    auto screen = std::make_shared<ZVOwerAuthVC>();
    nav()->pushViewController(screen, true);
    EXPECT_TRUE(settle("Index/authcount"));
    return screen;
  }
  // A missing view counts as not shown. Only the view's own hidden flag is read, not that of the
  // views around it.
  bool shown(const std::shared_ptr<UIView>& v) { return v && !v->isHidden(); }
};

}  // namespace

TEST_F(OwnerCertification, TheListAsTheServerGivesIt) {
  struct Case {
    nlohmann::json reply;
    bool table;
    size_t rows;
  };
  // The count and the list are separate fields of the reply. The third case sets them apart, with
  // a count of 3 and no usable list, so it shows which field each part of the screen follows.
  const Case cases[] = {
      {{{"code", "01"}, {"count", "2"}, {"data", {{{"wnumber", "ZV1A0000000007"}}, {{"wnumber", "ZV2A0000000005"}}}}},
       true, 2},
      {{{"code", "01"}, {"count", "0"}, {"data", nlohmann::json::array()}}, false, 0},
      {{{"code", "01"}, {"count", "3"}, {"data", "none"}}, false, 0},  // not an array: the list stays as it was
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    auto screen = open(&c.reply);
    EXPECT_EQ(screen->title(), Lc("lOwnerAuth"));
    EXPECT_EQ(shown(screen->machineTable()), c.table);
    EXPECT_EQ(shown(screen->labIntro()), c.table);
    EXPECT_EQ(shown(screen->noAuthenticationWarning()), !c.table);
    EXPECT_EQ(screen->machineTable()->numberOfRowsInSection(0), static_cast<int64_t>(c.rows));
    // The sentence takes the server's count as text, not the number of rows: the third case says 3
    // above an empty table.
    EXPECT_EQ(screen->labIntro()->text(), Lc("lAuth_") + c.reply["count"].get<std::string>() + Lc("l_machins"));
    nav()->popViewControllerAnimated(false);
    Clock::advance(0.5);
  }
  // A reply other than 1 shows nothing and leaves no spinner.
  const nlohmann::json refused = {{"code", "02"}, {"count", "9"}};
  auto screen = open(&refused);
  EXPECT_EQ(hudState(), HUDState{});
  // The refused reply carries a count of 9, so an empty label shows that the code is checked
  // before the count is used.
  EXPECT_TRUE(screen->labIntro()->text().empty());
}

TEST_F(OwnerCertification, ASerialAlreadyListedDisablesSending) {
  const nlohmann::json list = {
      {"code", "01"}, {"count", "2"}, {"data", {{{"wnumber", "ZV1A0000000007"}}, {{"wnumber", "ZV2A0000000005"}}}}};
  server.scriptNextReply("Index/authcount", ScriptedReply::rawBody(list.dump(), "application/json"));
  auto screen = std::make_shared<ZVOwerAuthVC>();
  // Loads the view before it is on screen, so the serial field exists and can be filled before the
  // list arrives.
  screen->loadViewIfNeeded();
  screen->snFild()->setText("ZV2A0000000005");  // the second vehicle listed
  nav()->pushViewController(screen, true);
  ASSERT_TRUE(settle("Index/authcount"));
  EXPECT_FALSE(screen->regBtn()->isEnabled());
  // Another serial brings the button back; clearing a field dims it.
  tap(screen->snFild());
  // Typed rather than set: the serial becomes ZV2A00000000059, which is not listed, and the edit
  // makes the screen judge the button again.
  screen->snFild()->insertText("9");
  EXPECT_TRUE(screen->regBtn()->isEnabled());
  // The call is made for its effect as well as its answer: agreeing to clear the field also dims
  // the button and stops its touches.
  EXPECT_TRUE(screen->textFieldShouldClear(screen->phoneFild().get()));
  EXPECT_EQ(screen->regBtn()->alpha(), 0.5);
  EXPECT_FALSE(screen->regBtn()->isUserInteractionEnabled());
}

TEST_F(OwnerCertification, CertifyingEarnsPointsAndListsTheVehicleAndRefusalsAreTold) {
  auto screen = open();
  type(screen->phoneFild(), "13800000001");
  type(screen->emailFild(), "rider@example.com");
  screen->snFild()->setText("ZV3C0000000011");
  tap(screen->regBtn());
  ASSERT_TRUE(zv::test::waitFor([&] { return hudState().kind == Kind::success; }));
  EXPECT_EQ(hudState().status, Lc("lVerSucesess"));
  // The list is asked for again only after a delay, so the clock must pass it before the new
  // vehicle can appear as the second row.
  Clock::advance(ZVOwerAuthVC::kRefetchDelay + 0.1);
  ASSERT_TRUE(zv::test::waitFor([&] { return screen->machineTable()->numberOfRowsInSection(0) == 2; }));
  EXPECT_EQ(server.lastRequest("Index/auth")->field("language").value_or(""), ZVHttpRequest::language());
  Clock::advance(3);
  // Code 01 heads a good reply for the list but is a refusal here, so codes have to be read per
  // request.
  const std::pair<const char*, const char*> refusals[] = {
      {"01", "s_parameter_nil"}, {"03", "lVerFail"}, {"04", "lVerAlready"}, {"05", "s_j6"}, {"06", "s_j5"}};
  for (const auto& [code, key] : refusals) {
    SCOPED_TRACE(code);
    server.scriptNextReply("Index/auth", server.replyForCode("Index/auth", code));
    server.clearReceivedRequests();
    // Runs in the first round only. The serial just certified ends in 11; deleting one character
    // and typing 2 makes it end in 12, and later rounds keep it, since a refused serial does not
    // join the list.
    if (screen->snFild()->text() != "ZV3C0000000012") {
      tap(screen->snFild());  // another serial, typed: the listed one greyed the button
      screen->snFild()->deleteBackward();
      screen->snFild()->insertText("2");
      tap(screen->phoneFild());
    }
    EXPECT_TRUE(screen->regBtn()->isEnabled());
    tap(screen->regBtn());
    ASSERT_TRUE(settle("Index/auth"));
    EXPECT_EQ(hudState(), (HUDState{Kind::error, Lc(key)}));
    // Lets the error message run its time, so the next round does not read the old one.
    Clock::advance(5);
  }
  // A row opens the release of that vehicle.
  screen->hideKeyBoard();
  Clock::advance(0.6);
  // Row 1 of section 0 is the second row, the vehicle certified above, as the serial on the form
  // confirms.
  tap(screen->machineTable()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
  Clock::advance(0.8);
  auto form = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(nav()->topViewController());
  // The cast gives null when some other screen is on top, so this stops the test before the form
  // is used.
  ASSERT_TRUE(form);
  EXPECT_EQ(form->type(), ZVTextFieldCollectionVC::kTypeDeauthentication);
  EXPECT_EQ(form->strSN(), "ZV3C0000000011");
}
