// The mall as a rider uses it, from the shop: exchanging a goods to a new
// address and seeing balance, stock and records follow; drawing until a win
// and receiving the prize.
#include <gtest/gtest.h>

#include "mall/ZVAddressModel.h"
#include "mall/ZVCollectionHeadView.h"
#include "mall/ZVConfirmOrderCells.h"
#include "mall/ZVConfirmOrderVC.h"
#include "mall/ZVEditAddressVC.h"
#include "mall/ZVExchangeRecordCell.h"
#include "mall/ZVExchangeRecordVC.h"
#include "mall/ZVGoodsDetailedVC.h"
#include "mall/ZVGoodsModel.h"
#include "mall/ZVLotteryVC.h"
#include "mall/ZVPrizeRecordModel.h"
#include "mall/ZVPurchaseRecordVC.h"
#include "mall/ZVRecordModel.h"
#include "mall/ZVWinningRecordCell.h"
#include "mall/ZVWinningRecordVC.h"
#include "mall/ZVZMoneyShopVC.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UITextField.h"
#include "tests/mall/MallTestSupport.h"

namespace {

// Fixture for journeys across several screens. No reply is scripted here, so balance, stock and
// records come from the simulated server's own state and must agree from one screen to the next.
class Road : public zv::test::MallScreenTest {
 protected:
  void SetUp() override {
    MallScreenTest::SetUp();
    signIn();
  }
  std::shared_ptr<ZVZMoneyShopVC> openShop() {
    auto shop = std::make_shared<ZVZMoneyShopVC>();
    push(shop);
    // Counted from the start of the test, so this helper fits one call per test.
    EXPECT_TRUE(waitForRequests("Zpointstore/index", 1));
    settle([&] { return !shop->goodsData().empty(); });
    window->layoutIfNeeded();
    return shop;
  }
  // Waits for the screen on top to be of the kind and its request answered.
  template <class Screen>
  std::shared_ptr<Screen> arrive(const std::string& action, size_t n) {
    // `n` is the total for the action since the test began, not the number of new requests: the
    // goods page is awaited with 1 on the first visit and with 2 on the return.
    EXPECT_TRUE(waitForRequests(action, n));
    settle([] { return hudKind() != ProgressHUDOverlay::Kind::spinner; });
    window->layoutIfNeeded();
    auto screen = topAs<Screen>();
    // Thrown because an ASSERT cannot be used in a function that returns a value; it ends the test
    // before a null screen is used.
    if (!screen) throw std::runtime_error("not on the expected screen");
    return screen;
  }
  // Adds an address from the confirm screen's no-address row.
  void addAddressFrom(const std::shared_ptr<ZVConfirmOrderVC>& confirm) {
    // Row 0 is of this class while the rider has no address. With an address the cast would give
    // null, so the helper suits a first address.
    auto row = std::dynamic_pointer_cast<ZVConfirmEidtAddressCell>(
        confirm->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(row);
    tap(row->editBtn());
    auto editor = topAs<ZVEditAddressVC>();
    ASSERT_TRUE(editor);
    // The editor loads its regions by itself; the picker used below needs them.
    settle([&] { return editor->areaCityModel() != nullptr; });
    tap(editor->nameField());
    editor->nameField()->setText("Sam Rider");
    tap(editor->phoneField());
    editor->phoneField()->setText("13800000001");
    tap(editor->detailTextView());
    editor->detailTextView()->setText("18 Lakeside Road");
    // The keyboard is put away and given a second to leave before the district button is tapped.
    editor->hideKeyBoard();
    Clock::advance(1);
    tap(editor->districtBtn());
    // The condition is never met, so settle runs for its full limit of 10, which gives the picker
    // time to come up.
    settle([] { return false; }, 10);
    tap(editor->cityPickView()->viewForRow(1, 0));  // Zhejiang
    settle([&] { return editor->areaProvinceModel() && editor->areaProvinceModel()->name == "Zhejiang"; });
    editor->removeFromSuperView();
    // Read just before saving, so that the wait below is met by the list request that follows the
    // save and not by the one that opened the confirm screen.
    const size_t lists = requestsOf("Zpointstore/lst_address");
    tap(editor->saveButton());
    ASSERT_TRUE(waitForRequests("Zpointstore/lst_address", lists + 1));
    settle([&] { return confirm->previewAddress() != nullptr; });
    Clock::advance(1);  // the editor's slide out ends
    ASSERT_EQ(top(), confirm);
  }
};

TEST_F(Road, ExchangeAGoodsToANewAddress) {
  auto shop = openShop();
  auto gloves = shop->collectView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0));
  ASSERT_TRUE(gloves);
  // Checked before the tap, so that other seed data fails here and not in the numbers below, which
  // rest on a price of 300 and a stock of 12.
  ASSERT_EQ(shop->goodsData()[0]->title, "Riding gloves");
  tap(gloves);
  auto detail = arrive<ZVGoodsDetailedVC>("Zpointstore/productdetail", 1);
  EXPECT_EQ(detail->surplusNum()->text(), NSLocalizedString("m_surplus") + "12" + NSLocalizedString("m_Piece"));
  tap(detail->immediateExchange());
  auto confirm = arrive<ZVConfirmOrderVC>("Zpointstore/lst_address", 1);
  // The address list has been requested by now, but the product is filled in separately and has to
  // be awaited too.
  settle([&] { return confirm->previewProduct() != nullptr; });
  EXPECT_FALSE(confirm->confirmExchangBtn()->isEnabled()) << "no address yet";
  addAddressFrom(confirm);
  ASSERT_TRUE(confirm->confirmExchangBtn()->isEnabled());
  EXPECT_EQ(confirm->previewAddress()->province, "Zhejiang");
  tap(confirm->confirmExchangBtn());
  ASSERT_TRUE(waitForRequests("Zpointstore/order", 1));
  settle([&] { return confirm->bGView() != nullptr; });
  confirm->sureBtnClick();
  Clock::advance(1);

  // Back on the goods page: one fewer in stock, the balance 300 less.
  detail = arrive<ZVGoodsDetailedVC>("Zpointstore/productdetail", 2);
  // The second detail request shows that the page reloads on return. Stock goes from 12 to 11, and
  // the balance from 1280 to 1280 - 300 = 980.
  EXPECT_EQ(detail->surplusNum()->text(), NSLocalizedString("m_surplus") + "11" + NSLocalizedString("m_Piece"));
  EXPECT_EQ(detail->zPoint(), "980");
  goBack();
  ASSERT_EQ(top(), shop);
  // Read straight after going back, with no wait for another shop request, so the header must show
  // the new balance at once.
  EXPECT_EQ(shop->headerView()->restLabel()->text(), "980");

  // The exchange is among the records and the points page.
  tap(shop->headerView()->recordArea());
  auto records = arrive<ZVPurchaseRecordVC>("Zpointstore/order_record", 1);
  ASSERT_FALSE(records->dataArray().empty());
  EXPECT_EQ(records->dataArray()[0]->title, "Riding gloves");
  EXPECT_EQ(records->dataArray()[0]->zpoint, "300");
  ASSERT_TRUE(records->dataArray()[0]->address);
  EXPECT_EQ(records->dataArray()[0]->address->address, "18 Lakeside Road");
  goBack();
  tap(shop->headerView()->balanceArea());
  auto points = arrive<ZVExchangeRecordVC>("Points/my_points_record", 1);
  EXPECT_EQ(points->zpointsLabel()->text(), "980");
  auto first = std::dynamic_pointer_cast<ZVExchangeRecordCell>(
      points->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
  ASSERT_TRUE(first);
  // The newest entry stands in row 0, with the price as a negative number.
  EXPECT_EQ(first->describeLabel()->text(), "Exchanged: Riding gloves");
  EXPECT_EQ(first->zpoints()->text(), "-300");
}

TEST_F(Road, DrawUntilAWinAndReceiveIt) {
  auto shop = openShop();
  tap(shop->headerView()->advertImageView());
  auto lottery = arrive<ZVLotteryVC>("Zpointstore/lucky_index", 1);
  // Draw until the wheel gives a prize.
  for (int draw = 1; draw <= 3 && lottery->lastResult().value("tag", "") != ZVLotteryVC::kWinTag; ++draw) {
    // Puts away the result of the previous draw, so that the pointer can be tapped again.
    lottery->backGroundTap(nullptr);
    tap(lottery->PointerBtn());
    // One request a pass, so the expected total equals the number of the draw.
    ASSERT_TRUE(waitForRequests("Zpointstore/lucky_draw", static_cast<size_t>(draw)));
    settle([&] { return lottery->backGroundImageView()->superview() != nullptr; });
  }
  // The loop also ends after three draws without a win; this tells the two endings apart.
  ASSERT_EQ(lottery->lastResult().value("tag", ""), ZVLotteryVC::kWinTag);
  ASSERT_FALSE(lottery->receiveBtn()->isHidden());
  tap(lottery->receiveBtn());
  auto confirm = arrive<ZVConfirmOrderVC>("Zpointstore/lst_address", 1);
  settle([&] { return confirm->previewProduct() != nullptr; });
  EXPECT_EQ(confirm->previewProduct()->zpoint, "0");
  addAddressFrom(confirm);
  // Taken after the draws, so that the comparison covers the order alone and not what drawing did
  // to the points.
  const int64_t before = riderPoints();
  tap(confirm->confirmExchangBtn());
  ASSERT_TRUE(waitForRequests("Zpointstore/order", 1));
  settle([&] { return confirm->bGView() != nullptr; });
  EXPECT_EQ(riderPoints(), before) << "a prize costs nothing";
  confirm->sureBtnClick();
  Clock::advance(1);
  // Confirming a prize leads back to the wheel it was won on.
  ASSERT_EQ(top(), lottery);

  // The winning records show it received.
  lottery->backGroundTap(nullptr);
  tap(lottery->recordsButton());
  auto wins = arrive<ZVWinningRecordVC>("Zpointstore/lucky_draw_record", 1);
  ASSERT_FALSE(wins->dataArry().empty());
  EXPECT_EQ(wins->dataArry()[0]->status, "1");
  auto row = std::dynamic_pointer_cast<ZVWinningRecordCell>(
      wins->recordTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->receiveStateBtn()->isEnabled());
}

}  // namespace
