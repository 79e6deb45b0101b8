#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/kits/map/BaiduMapManager.h"
#include "platform/kits/push/PushServiceKit.h"
#include "platform/kits/social/ShareKit.h"
#include "platform/kits/wechat/WXApi.h"

namespace {

// Keeps each answer in order of arrival, so a test can check both what came and that nothing more
// came.
struct Recorder : WXApiDelegate {
  std::vector<BaseResp> responses;
  void onResp(const BaseResp& resp) override { responses.push_back(resp); }
};

}  // namespace

TEST(WXApi, AnswersOnlyWeChatsCallbacksForThisApp) {
  Recorder recorder;
  // The very link that is accepted two lines on; only the registration makes the difference.
  EXPECT_FALSE(WXApi::handleOpenURL("wx123://oauth?code=abc", &recorder));  // not registered yet
  ASSERT_TRUE(WXApi::registerApp("wx123"));
  EXPECT_TRUE(WXApi::handleOpenURL("wx123://oauth?code=abc&state=login", &recorder));
  // The host of the link picks the kind of answer, oauth or pay, and ret becomes errCode; the
  // empty returnKey does no harm.
  EXPECT_TRUE(WXApi::handleOpenURL("wx123://pay/?returnKey=&ret=-2", &recorder));
  ASSERT_EQ(recorder.responses.size(), 2u);
  EXPECT_EQ(recorder.responses[0].type, BaseResp::Auth);
  EXPECT_EQ(recorder.responses[0].code, "abc");
  EXPECT_EQ(recorder.responses[0].state, "login");
  EXPECT_EQ(recorder.responses[0].errCode, 0);
  EXPECT_EQ(recorder.responses[1].type, BaseResp::Pay);
  EXPECT_EQ(recorder.responses[1].errCode, -2);

  // In turn: another app's scheme, a scheme that is not WeChat's, no host, an unknown host, no
  // scheme at all, nothing, and the right scheme in capitals, which shows that case counts.
  for (const char* url : {"wx999://oauth?code=abc", "zelvane://open", "wx123://", "wx123://unknown?x=1", "wx123",
                          "", "WX123://oauth"}) {
    EXPECT_FALSE(WXApi::handleOpenURL(url, &recorder)) << url;
  }
  // Still the two from above: a refused link must not reach the delegate either.
  EXPECT_EQ(recorder.responses.size(), 2u);
  EXPECT_TRUE(WXApi::handleOpenURL("wx123://oauth", nullptr));  // cancelled login, no delegate: still WeChat's
}

TEST(WXApi, RequestsNeedWeChat) {
  WXApi::registerApp("wx123");
  EXPECT_FALSE(WXApi::isWXAppInstalled());
  // Refused while WeChat is not installed, and not counted: of the two requests in this test,
  // sentRequests() reports one.
  EXPECT_FALSE(WXApi::sendReq(PayReq{}));
  zv::WXApiSimulator::setInstalled(true);
  EXPECT_TRUE(WXApi::isWXAppSupportApi());
  EXPECT_TRUE(WXApi::sendReq(PayReq{}));
  EXPECT_EQ(zv::WXApiSimulator::sentRequests(), 1);
}

TEST(PushServiceKit, RecordsWhatTheAppHandsIt) {
  PushServiceKit::setupWithAppKey("key", "desktop", false);
  PushServiceKit::registerDeviceToken({1, 2, 3});
  PushServiceKit::handleRemoteNotification({{"aps", {{"alert", "hi"}}}});
  PushServiceKit::resetBadge();
  // A copy taken before setTags(), so its calls are just the four made above, in their order.
  auto record = PushServiceKit::record();
  EXPECT_TRUE(record.hasAppKey);
  EXPECT_EQ(record.deviceToken, (NSData{1, 2, 3}));
  EXPECT_EQ(record.calls,
            (std::vector<std::string>{"setup", "registerDeviceToken", "handleRemoteNotification", "resetBadge"}));

  // -1 stands for no answer yet, which tells a waiting callback from one that came with 0.
  int code = -1;
  PushServiceKit::setTags({"2", "en"}, "", [&](int c, const std::set<std::string>&, const std::string&) { code = c; });
  EXPECT_EQ(code, -1);  // answered on the main queue
  Clock::flush();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(PushServiceKit::record().tags, (std::set<std::string>{"2", "en"}));
}

TEST(PushServiceKit, TagsFailWithoutAKey) {
  // Starts at the success value, so the test fails both when the tags are accepted and when no
  // answer comes.
  int code = 0;
  PushServiceKit::setTags({"2"}, "", [&](int c, const std::set<std::string>&, const std::string&) { code = c; });
  Clock::flush();
  EXPECT_NE(code, 0);
}

TEST(ShareKit, SharesOnlyToAConfiguredInstalledPlatform) {
  std::vector<ShareResponseState> results;
  auto record = [&](ShareResponseState s, const std::string&) { results.push_back(s); };
  // QQ's friends (24) share with the keys of QQ (998).
  ShareKit::registerApp("share-key", {SharePlatformType::QQ}, nullptr,
                        [](SharePlatformType, ShareAppInfo& info) { info.setupQQ("qq-id", "qq-key", ShareAuthType::Both); });
  // Four shares, four answers: QQ not installed fails, then installed succeeds, Facebook, which
  // was not registered, fails, and the last gives the Cancel set for it.
  ShareKit::shareImage(SharePlatformType::QQFriend, {0x89, 'P'}, record);
  zv::ShareKitSimulator::setInstalled(SharePlatformType::QQFriend, true);
  ShareKit::shareImage(SharePlatformType::QQFriend, {0x89, 'P'}, record);
  ShareKit::shareImage(SharePlatformType::Facebook, {0x89, 'P'}, record);
  zv::ShareKitSimulator::setShareAnswer(SharePlatformType::QQFriend, ShareResponseState::Cancel);
  ShareKit::shareImage(SharePlatformType::QQFriend, {0x89, 'P'}, record);
  Clock::flush();
  EXPECT_EQ(results, (std::vector<ShareResponseState>{ShareResponseState::Fail, ShareResponseState::Success,
                                                      ShareResponseState::Fail, ShareResponseState::Cancel}));
  // Only the successful share counts; the failed and the cancelled one to the same platform do
  // not.
  EXPECT_EQ(zv::ShareKitSimulator::sharedCount(SharePlatformType::QQFriend), 1);
}

namespace {
struct MapDelegate : BaiduMapGeneralDelegate {
  std::vector<int> permissions;
  void onGetPermissionState(int e) override { permissions.push_back(e); }
};
}  // namespace

TEST(BaiduMapManager, ReportsPermissionOfItsKey) {
  auto delegate = std::make_shared<MapDelegate>();
  BaiduMapManager withKey, without;
  EXPECT_TRUE(withKey.start("map-key", delegate));
  // Without a key start() returns false, yet the delegate is still told why, through the queue.
  EXPECT_FALSE(without.start("", delegate));
  Clock::flush();
  // One delegate serves both managers, so the codes stand in the order of the starts: 0 for the
  // one with a key, then the missing key.
  EXPECT_EQ(delegate->permissions, (std::vector<int>{0, BaiduMapManager::kPermissionMissingKey}));
}
