// The points shop as the rider opens it: the grid and its header, the pages
// and their codes, the balance, and the screens behind the header.
#include <gtest/gtest.h>

#include "mall/ZVCollectionHeadView.h"
#include "mall/ZVExchangeRecordVC.h"
#include "mall/ZVGoodsDetailedVC.h"
#include "mall/ZVGoodsModel.h"
#include "mall/ZVLotteryVC.h"
#include "mall/ZVPurchaseRecordVC.h"
#include "mall/ZVShopCollectionCell.h"
#include "mall/ZVTotleGoodsModel.h"
#include "mall/ZVZMoneyShopVC.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/refresh/RefreshKit.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIImageView.h"
#include "tests/mall/MallTestSupport.h"

using nlohmann::json;
using zv::sim::ScriptedReply;

namespace {

// A page of n goods, with ids from `first`.
json goodsPage(const char* code, int n, int first = 100, const char* balance = "640") {
  json goods = json::array();
  for (int i = 0; i < n; ++i) {
    goods.push_back({{"product_id", std::to_string(first + i)}, {"title", "Goods " + std::to_string(first + i)},
                     {"zpoint", "10"}, {"inventory", "3"}, {"imgsmall", ""}});
  }
  json reply = {{"code", code}, {"desc", "page " + std::string(code)}, {"productdata", goods}};
  if (balance) reply["point_count"] = balance;
  return reply;
}

class Shop : public zv::test::MallScreenTest {
 protected:
  void SetUp() override {
    MallScreenTest::SetUp();
    signIn();
  }
  // Opens the shop and waits for its first page.
  std::shared_ptr<ZVZMoneyShopVC> openShop() {
    const size_t before = requestsOf("Zpointstore/index");
    auto shop = std::make_shared<ZVZMoneyShopVC>();
    push(shop);
    EXPECT_TRUE(waitForRequests("Zpointstore/index", before + 1));
    settle([&] { return !shop->goodsData().empty() || hudKind() == ProgressHUDOverlay::Kind::error; });
    window->layoutIfNeeded();
    return shop;
  }
  void answerNext(const json& reply) {
    server.scriptNextReply("Zpointstore/index", ScriptedReply::rawBody(reply.dump(), "application/json"));
  }
  // Scrolls the grid to its end, where the footer loads the next page.
  void scrollToEnd(const std::shared_ptr<ZVZMoneyShopVC>& shop) {
    auto grid = shop->collectView();
    grid->setContentOffset(grid->maximumContentOffset());
    Clock::advance(0.5);
  }
  // Pulls the grid down past its header's height and lets go.
  void pullDown(const std::shared_ptr<ZVZMoneyShopVC>& shop) {
    auto grid = shop->collectView();
    grid->setContentOffset({0, 0});
    const CGRect r = grid->convertRectToView(grid->bounds(), nullptr);
    const CGPoint from{CGRectGetMidX(r), r.origin.y + 40};
    window->sendTouch(2, UITouchPhaseBegan, from);
    for (int i = 1; i <= 20; ++i) {
      Clock::advance(0.02);
      window->sendTouch(2, UITouchPhaseMoved, {from.x, from.y + 12.0 * i});
    }
    window->sendTouch(2, UITouchPhaseEnded, {from.x, from.y + 240});
    Clock::advance(0.5);
  }
  std::vector<std::string> shownIds(const std::shared_ptr<ZVZMoneyShopVC>& shop) {
    std::vector<std::string> ids;
    for (const auto& goods : shop->goodsData()) ids.push_back(goods->product_id);
    return ids;
  }
};

// At width 540 (one unit a point) the grid, its cells and header take the
// sizes of the design, two goods a row, and an odd last one sits on the left.
class ShopAt540 : public Shop {
 protected:
  CGSize screenSize() const override { return {540, 960}; }
};

TEST_F(ShopAt540, GridHasTheDesignSizesTwoARowAndTheOddLastOnTheLeft) {
  auto shop = openShop();
  ASSERT_EQ(shop->goodsData().size(), 6u);  // the first page of the seed's seven
  EXPECT_EQ(shop->collectView()->frame(), CGRectMake(0, 64, 540, 960 - 64));
  scrollToEnd(shop);
  ASSERT_TRUE(waitForRequests("Zpointstore/index", 2));
  settle([&] { return shop->goodsData().size() == 7; });
  ASSERT_EQ(shop->goodsData().size(), 7u);
  auto* layout = shop->collectView()->collectionViewLayout().get();
  for (int i = 0; i < 7; ++i) {
    const auto place = layout->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->frame.size, CGSizeMake(269.5, 240)) << i;
    EXPECT_DOUBLE_EQ(place->frame.origin.x, i % 2 ? 270.5 : 0) << i;
    EXPECT_DOUBLE_EQ(place->frame.origin.y, 406 + (i / 2) * 241.0) << i;
  }
  shop->collectView()->setContentOffset({0, 0});
  window->layoutIfNeeded();
  ASSERT_TRUE(shop->headerView());
  EXPECT_EQ(shop->headerView()->frame(), CGRectMake(0, 0, 540, 406));
  EXPECT_EQ(shop->headerView()->advertImageView()->frame(), CGRectMake(20, 90, 500, 250));
}

TEST_F(Shop, OpensOnItsFirstPageByItself) {
  auto shop = openShop();
  auto first = server.lastRequest("Zpointstore/index");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->fields().at("page"), "1");
  EXPECT_EQ(shop->goodsData().size(), 6u);
  EXPECT_EQ(shop->page(), 2);
  EXPECT_FALSE(UIScrollViewRefresh::header(shop->collectView())->isRefreshing());
  EXPECT_EQ(shop->headerView()->restLabel()->text(), "1280");
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("ownedZpoint"), "1280");
}

// A later page's codes: 1 adds its goods, 2 ends the list, any other shows
// its desc and keeps what is shown; each ends the refresh.
TEST_F(Shop, LaterPagesByCode) {
  struct Case {
    const char* code;
    size_t goodsAfter;
    int64_t pageAfter;
    RefreshState footer;
    std::string hud;
  };
  const std::vector<Case> cases = {
      {"01", 8, 3, RefreshState::Idle, ""},
      {"02", 6, 2, RefreshState::NoMoreData, ""},
      {"05", 6, 2, RefreshState::Idle, "page 05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    goBack();
    ProgressHUDOverlay::dismiss();
    auto shop = openShop();
    answerNext(goodsPage(c.code, std::string(c.code) == "01" ? 2 : 0));
    scrollToEnd(shop);
    settle([&] { return !UIScrollViewRefresh::footer(shop->collectView())->isRefreshing() && requestsOf("Zpointstore/index") > 0; });
    settle([&] { return shop->page() != 2 || hudKind() == ProgressHUDOverlay::Kind::error ||
                        UIScrollViewRefresh::footer(shop->collectView())->state() == RefreshState::NoMoreData; });
    EXPECT_EQ(shop->goodsData().size(), c.goodsAfter);
    EXPECT_EQ(shop->page(), c.pageAfter);
    EXPECT_EQ(UIScrollViewRefresh::footer(shop->collectView())->state(), c.footer);
    EXPECT_FALSE(UIScrollViewRefresh::header(shop->collectView())->isRefreshing());
    EXPECT_EQ(hudKind() == ProgressHUDOverlay::Kind::error ? hudText() : "", c.hud);
    EXPECT_TRUE(shop->view()->isUserInteractionEnabled());
  }
}

TEST_F(Shop, PullDownAfterSeveralPagesShowsNoGoodsTwice) {
  auto shop = openShop();
  answerNext(goodsPage("01", 4, 200));
  scrollToEnd(shop);
  settle([&] { return shop->goodsData().size() == 10; });
  ASSERT_EQ(shop->page(), 3);
  pullDown(shop);
  settle([&] { return shop->page() == 2; });
  const auto ids = shownIds(shop);
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(server.lastRequest("Zpointstore/index")->fields().at("page"), "1");
}

// An error to the first page keeps the goods and the stored balance; a page
// without a balance leaves the stored one.
TEST_F(Shop, ErrorOnTheFirstPageKeepsGridAndBalance) {
  auto shop = openShop();
  answerNext(goodsPage("03", 0, 0, nullptr));
  pullDown(shop);
  settle([&] { return hudKind() == ProgressHUDOverlay::Kind::error; });
  EXPECT_EQ(hudText(), "page 03");
  EXPECT_EQ(shop->goodsData().size(), 6u);
  EXPECT_FALSE(UIScrollViewRefresh::header(shop->collectView())->isRefreshing());
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("ownedZpoint"), "1280");
}

// Coming back shows the stored balance, or 0 without one; the footer may load again.
TEST_F(Shop, ComingBackShowsTheStoredBalance) {
  auto shop = openShop();
  answerNext(goodsPage("02", 0));
  scrollToEnd(shop);
  settle([&] { return UIScrollViewRefresh::footer(shop->collectView())->state() == RefreshState::NoMoreData; });
  for (const char* stored : {"777", ""}) {
    SCOPED_TRACE(stored);
    push(std::make_shared<UIViewController>());
    if (*stored) {
      NSUserDefaults::standardUserDefaults()->setObject(std::string(stored), "ownedZpoint");
    } else {
      NSUserDefaults::standardUserDefaults()->removeObjectForKey("ownedZpoint");
    }
    goBack();
    EXPECT_EQ(shop->headerView()->restLabel()->text(), *stored ? stored : "0");
    EXPECT_EQ(UIScrollViewRefresh::footer(shop->collectView())->state(), RefreshState::Idle);
  }
}

TEST_F(Shop, HeaderEntriesOpenTheirScreens) {
  auto shop = openShop();
  auto header = shop->headerView();
  ASSERT_TRUE(header);
  tap(header->balanceArea());
  EXPECT_TRUE(topAs<ZVExchangeRecordVC>());
  goBack();
  tap(header->recordArea());
  EXPECT_TRUE(topAs<ZVPurchaseRecordVC>());
  goBack();
  tap(header->advertImageView());
  EXPECT_TRUE(topAs<ZVLotteryVC>());
}

TEST_F(Shop, AGoodsOpensItsDetail) {
  auto shop = openShop();
  shop->collectView()->setContentOffset({0, 200});
  window->layoutIfNeeded();
  auto cell = shop->collectView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0));
  ASSERT_TRUE(cell);
  tap(cell);
  auto detail = topAs<ZVGoodsDetailedVC>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->productID(), shop->goodsData()[1]->product_id);
}

// The coin follows the price: its centre 15 units past the price's end.
TEST_F(Shop, CoinFollowsThePrice) {
  auto shop = openShop();
  auto cell = std::dynamic_pointer_cast<ZVShopCollectionCell>(
      shop->collectView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
  ASSERT_TRUE(cell);
  ZVGoodsModel goods;
  for (const char* price : {"5", "12345"}) {
    goods.zpoint = price;
    cell->initGoodsWithModel(goods);
    const CGRect label = cell->needMoney()->frame();
    const CGFloat textEnd = label.origin.x + cell->needMoney()->sizeThatFits({1000, 100}).width;
    EXPECT_NEAR(cell->ZMoneyView()->center().x, textEnd + 15 * 375.0 / 540, 1.5) << price;
  }
}

}  // namespace
