// The lottery: the signed key and its one use, one draw however quick the
// taps, the draw's codes, the spin's end on the slot, the popup and the way
// on to receiving a prize.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/NSString+Hashing.h"
#include "common/ZVBuildSettings.h"
#include "common/ZVHelper.h"
#include "mall/ZVConfirmOrderVC.h"
#include "mall/ZVLotteryVC.h"
#include "mall/ZVPrizeModel.h"
#include "mall/ZVWinningRecordVC.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "tests/mall/MallTestSupport.h"

using nlohmann::json;
using zv::sim::ScriptedReply;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double normalised(double angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0 ? angle + kTwoPi : angle;
}

class Lottery : public zv::test::MallScreenTest {
 protected:
  void SetUp() override {
    MallScreenTest::SetUp();
    signIn();
  }
  std::shared_ptr<ZVLotteryVC> open() {
    auto lottery = std::make_shared<ZVLotteryVC>();
    push(lottery);
    EXPECT_TRUE(waitForRequests("Zpointstore/lucky_index", 1));
    settle([&] { return !lottery->everyTimeNeedPoint().empty(); });
    return lottery;
  }
  void answerDraw(const json& reply) {
    server.scriptNextReply("Zpointstore/lucky_draw", ScriptedReply::rawBody(reply.dump(), "application/json"));
  }
  // Taps the pointer and waits for the draw's reply.
  void draw(const std::shared_ptr<ZVLotteryVC>& lottery) {
    const size_t before = requestsOf("Zpointstore/lucky_draw");
    tap(lottery->PointerBtn());
    ASSERT_TRUE(waitForRequests("Zpointstore/lucky_draw", before + 1));
    // The reply came once the HUD's spinner went: a spin, or a refusal's text.
    settle([&] { return hudKind() != ProgressHUDOverlay::Kind::spinner; });
  }
  bool popupShown(const std::shared_ptr<ZVLotteryVC>& lottery) { return lottery->backGroundImageView()->superview() != nullptr; }
  double faceAngle(const std::shared_ptr<ZVLotteryVC>& lottery) {
    const CGAffineTransform t = lottery->turnTableImageView()->transform();
    return normalised(std::atan2(t.b, t.a));
  }
};

TEST_F(Lottery, SlotsAndTheirRestingTurns) {
  const std::vector<std::pair<std::string, int>> slots = {
      {"0", 0}, {"1", 1}, {"5", 5}, {"7", 7}, {"8", 0}, {"-1", 0}, {"", 0}, {"two", 0}, {"007", 0}};
  for (const auto& [prizeId, slot] : slots) EXPECT_EQ(ZVLotteryVC::slotForPrize(prizeId), slot) << prizeId;
  // Slot k sits k eighths of a turn clockwise: turning back by as much brings it up.
  EXPECT_DOUBLE_EQ(ZVLotteryVC::restAngleForSlot(0), 0);
  EXPECT_DOUBLE_EQ(ZVLotteryVC::restAngleForSlot(2), 6 * kTwoPi / 8);
  EXPECT_DOUBLE_EQ(ZVLotteryVC::restAngleForSlot(7), kTwoPi / 8);
}

// The key sent is the MD5 of "&uid=<uid>&mac=<device>&<server key>&" and the
// signing suffix; each draw asks for a fresh server key first, and the
// server takes the signature of the key it handed out.
TEST_F(Lottery, EachDrawSignsAFreshServerKey) {
  auto lottery = open();
  for (const std::string serverKey : {"5f1c0a", "9b2e77"}) {
    SCOPED_TRACE(serverKey);
    server.scriptNextReply("App/app", ScriptedReply::withCode("01", "ok", serverKey));
    const size_t keys = requestsOf("App/app");
    draw(lottery);
    EXPECT_EQ(requestsOf("App/app"), keys + 1);
    const std::string expected = NSStringHashing::md5("&uid=10001&mac=" + ZVHelper::sharedManager()->uuid() + "&" +
                                                      serverKey + "&" + zv::buildSetting(zv::kSettingRequestSalt));
    const auto fields = server.lastRequest("Zpointstore/lucky_draw")->fields();
    EXPECT_EQ(fields.at("key"), expected);
    EXPECT_EQ(fields.at("mac"), ZVHelper::sharedManager()->uuid());
    EXPECT_TRUE(lottery->PointerBtn()->isUserInteractionEnabled()) << "a key the server never gave is refused";
    settle([] { return hudKind() == ProgressHUDOverlay::Kind::none; });
  }
  // The server's own key, signed so, is taken: the first draw of its wheel wins.
  draw(lottery);
  Clock::advance(ZVLotteryVC::kSpinDuration + 0.5);
  EXPECT_TRUE(popupShown(lottery));
  EXPECT_EQ(lottery->lastResult().value("tag", ""), ZVLotteryVC::kWinTag);
  EXPECT_EQ(riderPoints(), 1280 - 50);
}

TEST_F(Lottery, TwoQuickTapsDrawOnce) {
  auto lottery = open();
  tap(lottery->PointerBtn());
  tap(lottery->PointerBtn());
  lottery->prepareLottery();
  ASSERT_TRUE(waitForRequests("Zpointstore/lucky_draw", 1));
  settle([] { return false; }, 20);
  EXPECT_EQ(requestsOf("App/app"), 1u);
  EXPECT_EQ(requestsOf("Zpointstore/lucky_draw"), 1u);
}

// Codes 1 and 2 spin to their slot (a miss to 0), then the popup; 4 and 5
// show why and leave the turntable still.
TEST_F(Lottery, DrawsByCode) {
  struct Case {
    json reply;
    bool spins;
    int slot;
    bool receive;
    std::string hud;
  };
  const std::vector<Case> cases = {
      {{{"code", "01"}, {"desc", "ok"}, {"my_zpoint", "1230"},
        {"data", {{"desc", "Sticker set"}, {"product_id", "4"}, {"pointer_id", "2"}, {"record_id", "31"}}}},
       true, 2, true, ""},
      {{{"code", "02"}, {"desc", "ok"}, {"my_zpoint", 1180}, {"data", {{"desc", "Better luck next time"}, {"pointer_id", "6"}}}},
       true, 0, false, ""},
      {{{"code", "04"}, {"desc", "Not enough points"}}, false, 0, false, "Not enough points"},
      {{{"code", "05"}, {"desc", "No draws left today"}}, false, 0, false, "No draws left today"},
  };
  auto lottery = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    const double before = faceAngle(lottery);
    answerDraw(c.reply);
    draw(lottery);
    if (!c.spins) {
      EXPECT_EQ(hudText(), c.hud);
      EXPECT_TRUE(lottery->PointerBtn()->isUserInteractionEnabled());
      EXPECT_DOUBLE_EQ(faceAngle(lottery), before);
      EXPECT_FALSE(popupShown(lottery));
      continue;
    }
    EXPECT_FALSE(lottery->PointerBtn()->isUserInteractionEnabled());
    Clock::advance(ZVLotteryVC::kSpinDuration / 2);
    EXPECT_FALSE(popupShown(lottery));  // still turning
    Clock::advance(ZVLotteryVC::kSpinDuration / 2 + 0.1);
    EXPECT_TRUE(popupShown(lottery));
    EXPECT_TRUE(lottery->PointerBtn()->isUserInteractionEnabled());
    EXPECT_NEAR(faceAngle(lottery), ZVLotteryVC::restAngleForSlot(c.slot), 1e-9);
    const double shown = normalised(std::atan2(lottery->turnTableImageView()->layer()->presentationLayer()->affineTransform().b,
                                               lottery->turnTableImageView()->layer()->presentationLayer()->affineTransform().a));
    EXPECT_NEAR(shown, ZVLotteryVC::restAngleForSlot(c.slot), 1e-6);
    EXPECT_EQ(!lottery->receiveBtn()->isHidden(), c.receive);
    EXPECT_EQ(lottery->myZpoint()->text(),
              NSString::stringWithFormat(NSLocalizedString("m_lottery_points"), c.receive ? "1230" : "1180", "50"));
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("ownedZpoint"), c.receive ? "1230" : "1180");
    lottery->backGroundTap(nullptr);
  }
  // The miss after the win keeps the win for receiving.
  ASSERT_TRUE(lottery->prizeModel());
  EXPECT_EQ(lottery->prizeModel()->record_id, "31");
}

TEST_F(Lottery, AWinIsReceivedThroughTheConfirmScreen) {
  auto lottery = open();
  answerDraw({{"code", "01"}, {"desc", "ok"}, {"my_zpoint", "1230"},
              {"data", {{"desc", "Riding gloves"}, {"product_id", "1"}, {"pointer_id", "5"}, {"record_id", "12"}}}});
  draw(lottery);
  Clock::advance(ZVLotteryVC::kSpinDuration + 0.5);
  ASSERT_TRUE(popupShown(lottery));
  tap(lottery->receiveBtn());
  Clock::advance(1);
  auto confirm = topAs<ZVConfirmOrderVC>();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->recordType(), 1);
  EXPECT_EQ(confirm->productId(), "1");
  EXPECT_EQ(confirm->recordId(), "12");
  EXPECT_TRUE(confirm->isFromPrizeVC());
}

// A server key refused with another code than 1 shows why and frees the pointer.
TEST_F(Lottery, ARefusedServerKeyFreesThePointer) {
  auto lottery = open();
  server.scriptNextReply("App/app", ScriptedReply::withCode("02", "Try again later"));
  tap(lottery->PointerBtn());
  ASSERT_TRUE(waitForRequests("App/app", 1));
  settle([&] { return lottery->PointerBtn()->isUserInteractionEnabled(); });
  EXPECT_TRUE(lottery->PointerBtn()->isUserInteractionEnabled());
  EXPECT_EQ(hudText(), "Try again later");
  EXPECT_EQ(requestsOf("Zpointstore/lucky_draw"), 0u);
}

TEST_F(Lottery, TheRecordsLinkOpensTheWinningRecords) {
  auto lottery = open();
  tap(lottery->recordsButton());
  EXPECT_TRUE(topAs<ZVWinningRecordVC>());
}

}  // namespace
