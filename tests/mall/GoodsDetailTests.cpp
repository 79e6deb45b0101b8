// The goods page: its button, title and stock text for each stock and
// balance, the struck market price, a goods without an id, and the way on
// to the confirm screen.
#include <gtest/gtest.h>

#include "common/NSString+Helper.h"
#include "mall/ZVConfirmOrderVC.h"
#include "mall/ZVGoodsDetailedVC.h"
#include "mall/ZVMallStyle.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "tests/mall/MallTestSupport.h"

using nlohmann::json;
using zv::sim::ScriptedReply;

namespace {

class GoodsDetail : public zv::test::MallScreenTest {
 protected:
  void SetUp() override {
    MallScreenTest::SetUp();
    // Signing in sends a real login request, so it has to follow the base SetUp, which starts the
    // server and sets the API address.
    signIn();
  }
  // The server's detail of a goods with the stock and price, for the balance
  // (none: the reply has no balance).
  void answerNext(const std::string& stock, const std::string& price, const char* balance) {
    json reply = {{"code", "01"},
                  {"desc", "ok"},
                  {"productdata",
                   {{"product_id", "9"}, {"title", "Bell"}, {"zpoint", price}, {"inventory", stock}, {"price", "9.90"},
                    {"desc", "A bell."}, {"process", "Ships in a week."}, {"notice", "Brass."}, {"imgbig", ""}}}};
    // For a null balance the key is left out of the reply altogether, not sent as an empty or null
    // value.
    if (balance) reply["my_zpoint"] = balance;
    server.scriptNextReply("Zpointstore/productdetail", ScriptedReply::rawBody(reply.dump(), "application/json"));
  }
  std::shared_ptr<ZVGoodsDetailedVC> open(const std::optional<std::string>& id = "9") {
    auto detail = std::make_shared<ZVGoodsDetailedVC>();
    detail->setProductID(id);
    const size_t before = requestsOf("Zpointstore/productdetail");
    push(detail);
    // Without an id no request is expected, so waiting for one would run into the 20 second limit
    // of waitFor and fail.
    if (id) {
      EXPECT_TRUE(waitForRequests("Zpointstore/productdetail", before + 1));
      // A new page has no model until its reply is read, so a model marks the end of the first
      // load.
      settle([&] { return detail->goodsDetailedModel() != nullptr; });
    }
    return detail;
  }
  // Shows the screen again (back from a screen over it): it loads afresh.
  void reappear(const std::shared_ptr<ZVGoodsDetailedVC>& detail) {
    const size_t before = requestsOf("Zpointstore/productdetail");
    push(std::make_shared<UIViewController>());
    goBack();
    EXPECT_TRUE(waitForRequests("Zpointstore/productdetail", before + 1));
    // The model may still be there from the load before, so here the end of the load is the HUD
    // going away.
    settle([&] { return hudKind() == ProgressHUDOverlay::Kind::none; });
    (void)detail;
  }
  static bool usable(const std::shared_ptr<ZVGoodsDetailedVC>& detail) {
    // Reads whether the button takes touches; the tests treat this, not its colour or title, as
    // the sign that an exchange is possible.
    return detail->immediateExchange()->isUserInteractionEnabled();
  }
};

TEST_F(GoodsDetail, ButtonAndStockByStockAndBalance) {
  const auto orange = ZVMallStyle::orange(), grey = ZVMallStyle::unusable();
  const auto red = ZVMallStyle::rgb(255, 24, 24), white = UIColor::whiteColor();
  struct Case {
    const char* stock;
    const char* balance;  // the price is 300
    bool usable;
    std::string title;
    std::string stockText;
    std::shared_ptr<UIColor> stockColour;
  };
  const std::string inStock = NSLocalizedString("m_surplus");
  // The rows sit on the limits. Stock 6 is white and 5 already red; a balance of 300 just pays the
  // price of 300 and 299 doesn't. A missing balance counts as too little. Stock is judged before
  // balance, so 0 with 10 points reports the goods, not the points, and a stock that isn't a
  // number, such as "lots", counts as none.
  const std::vector<Case> cases = {
      {"6", "1000", true, "m_immediateExchange", inStock + "6" + NSLocalizedString("m_Piece"), white},
      {"5", "1000", true, "m_immediateExchange", inStock + "5" + NSLocalizedString("m_Piece"), red},
      {"0", "1000", false, "m_Goods_not_Enough", NSLocalizedString("m_Goods_not_Enough"), red},
      {"6", "300", true, "m_immediateExchange", inStock + "6" + NSLocalizedString("m_Piece"), white},
      {"6", "299", false, "m_Z_Notenough", inStock + "6" + NSLocalizedString("m_Piece"), white},
      {"6", nullptr, false, "m_Z_Notenough", inStock + "6" + NSLocalizedString("m_Piece"), white},
      {"0", "10", false, "m_Goods_not_Enough", NSLocalizedString("m_Goods_not_Enough"), red},
      {"lots", "1000", false, "m_Goods_not_Enough", NSLocalizedString("m_Goods_not_Enough"), red},
  };
  // This first load takes the server's own answer, as nothing is queued yet; the cases start with
  // the reloads below.
  auto detail = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stock) + " / " + (c.balance ? c.balance : "none"));
    // Each case follows another on the same screen: every state is set anew.
    answerNext(c.stock, "300", c.balance);
    reappear(detail);
    EXPECT_EQ(usable(detail), c.usable);
    EXPECT_EQ(detail->immediateExchange()->titleForState(UIControlStateNormal), NSLocalizedString(c.title));
    EXPECT_TRUE(detail->immediateExchange()->backgroundColor()->isEqual(*(c.usable ? orange : grey)));
    EXPECT_EQ(detail->surplusNum()->text(), c.stockText);
    EXPECT_TRUE(detail->surplusNum()->textColor()->isEqual(*c.stockColour));
  }
}

// The strike line runs one point past the market price's text on each side.
TEST_F(GoodsDetail, MarketPriceIsStruckAcrossItsText) {
  answerNext("6", "300", "1000");
  auto detail = open();
  const std::string text = detail->marketPrice()->text();
  EXPECT_EQ(text, NSLocalizedString("m_marketPrice") + ":9.90" + NSLocalizedString("m_unitary"));
  const CGRect line = detail->horizontalLine()->frame();
  EXPECT_DOUBLE_EQ(line.origin.x, -1);
  EXPECT_DOUBLE_EQ(line.size.width, NSStringHelper::autoLayoutWidthWithFontSize(text, 14) + 2);
  EXPECT_DOUBLE_EQ(line.size.height, 1);
  EXPECT_DOUBLE_EQ(line.origin.y, detail->marketPrice()->frame().size.height / 2);
  // The coin follows the price.
  EXPECT_NEAR(detail->ZMoneyView()->frame().origin.x,
              NSStringHelper::autoLayoutWidthWithFontSize("300", 21) + ZVMallStyle::u(20), 0.01);
}

TEST_F(GoodsDetail, WithoutAGoodsItSaysSoAndSendsNothing) {
  auto detail = open(std::nullopt);
  // open returns without waiting when there is no id, so the clock is moved on here to give a
  // stray request and the HUD time to show.
  Clock::advance(1);
  EXPECT_EQ(hudKind(), ProgressHUDOverlay::Kind::error);
  EXPECT_EQ(hudText(), NSLocalizedString("m_goods_missing"));
  EXPECT_EQ(requestsOf("Zpointstore/productdetail"), 0u);
  EXPECT_FALSE(usable(detail));
}

TEST_F(GoodsDetail, ARefusedGoodsShowsItsDescAndStaysInert) {
  server.scriptNextReply("Zpointstore/productdetail", server.replyForCode("Zpointstore/productdetail", "02"));
  // The page is pushed by hand because open waits for a model, while this test waits for the error
  // HUD.
  auto detail = std::make_shared<ZVGoodsDetailedVC>();
  detail->setProductID("404");
  push(detail);
  ASSERT_TRUE(waitForRequests("Zpointstore/productdetail", 1));
  settle([&] { return hudKind() == ProgressHUDOverlay::Kind::error; });
  EXPECT_EQ(hudKind(), ProgressHUDOverlay::Kind::error);
  EXPECT_FALSE(usable(detail));
}

TEST_F(GoodsDetail, ExchangeOpensTheConfirmScreenForTheGoods) {
  answerNext("6", "300", "1000");
  auto detail = open();
  // Checked first, since a tap on a button that takes no touches would open nothing and the
  // failure would appear further down.
  ASSERT_TRUE(usable(detail));
  tap(detail->immediateExchange());
  Clock::advance(1);
  auto confirm = topAs<ZVConfirmOrderVC>();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->productId(), "9");
  // A plain exchange has record type 0 and doesn't come from a prize; a lottery win reaches the
  // same screen with type 1 and the prize flag set.
  EXPECT_EQ(confirm->recordType(), 0);
  EXPECT_FALSE(confirm->isFromPrizeVC());
}

}  // namespace
