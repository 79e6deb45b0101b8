// The points page, the exchange records and the winning records: rows,
// times, codes, the coin after the balance, expanding a record, and
// receiving a prize from its record.
#include <gtest/gtest.h>

#include "common/NSString+Helper.h"
#include "mall/ZVConfirmOrderVC.h"
#include "mall/ZVExchangeRecordCell.h"
#include "mall/ZVExchangeRecordVC.h"
#include "mall/ZVIntegralAddress.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVPrizeRecordModel.h"
#include "mall/ZVPurchaseRecordCell.h"
#include "mall/ZVPurchaseRecordVC.h"
#include "mall/ZVRecordModel.h"
#include "mall/ZVWinningRecordCell.h"
#include "mall/ZVWinningRecordVC.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "sim/server/ServerState.h"
#include "tests/mall/MallTestSupport.h"

using nlohmann::json;
using zv::sim::ScriptedReply;

namespace {

// Fixture for a signed-in rider. Its helpers read the request count before they act and then wait
// for one more, so an earlier request of the same action cannot satisfy the wait.
class Records : public zv::test::MallScreenTest {
 protected:
  void SetUp() override {
    MallScreenTest::SetUp();
    signIn();
  }
  // The scripted body answers the next request of the action, so it has to be set before the
  // screen is opened or shown again.
  void answerNext(const std::string& action, const json& reply) {
    server.scriptNextReply(action, ScriptedReply::rawBody(reply.dump(), "application/json"));
  }
  // Returns the new screen once its request has been sent, the spinner has gone and the window is
  // laid out. The spinner's end matters: a request that was merely sent says nothing about its
  // reply.
  template <class Screen>
  std::shared_ptr<Screen> open(const std::string& action) {
    auto screen = std::make_shared<Screen>();
    const size_t before = requestsOf(action);
    push(screen);
    EXPECT_TRUE(waitForRequests(action, before + 1));
    settle([] { return hudKind() != ProgressHUDOverlay::Kind::spinner; });
    window->layoutIfNeeded();
    return screen;
  }
  // Makes the current screen load again the way a rider does: a blank controller covers it and
  // goBack uncovers it, which sends the action's request once more.
  void reappear(const std::string& action) {
    const size_t before = requestsOf(action);
    push(std::make_shared<UIViewController>());
    goBack();
    EXPECT_TRUE(waitForRequests(action, before + 1));
    settle([] { return hudKind() != ProgressHUDOverlay::Kind::spinner; });
    window->layoutIfNeeded();
  }
  // Gives the row's cell as the wanted class. The result is null when the table has no cell at
  // that place or the cell is of another class, so tests check it before use.
  template <class Cell>
  std::shared_ptr<Cell> cell(const std::shared_ptr<UITableView>& table, int64_t row, int64_t section = 0) {
    window->layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
  }
};

// `rows` goes in as it stands, so a JSON null gives "data": null and not an empty list. A null
// `balance` leaves my_zpoints out of the reply altogether.
json pointsReply(const char* code, json rows, const char* balance = "1280") {
  json reply = {{"code", code}, {"desc", "ok"}, {"data", rows}};
  if (balance) reply["my_zpoints"] = balance;
  return reply;
}

// Earned in grey with "+", spent in orange with "-", another type without
// points; the time of 0 in UTC; a reused row is filled anew.
TEST_F(Records, PointsPageRows) {
  // Time comes as numeric text, as a number and as text that is no number: "0" and 1767139200
  // become UTC dates, "x" leaves the label empty.
  answerNext("Points/my_points_record",
             pointsReply("01", json::array({{{"miaoshu", "Daily sign-in"}, {"time", "0"}, {"type", "1"}, {"point", "20"}},
                                            {{"miaoshu", "Helmet light"}, {"time", 1767139200}, {"type", "2"}, {"point", "20"}},
                                            {{"miaoshu", "Adjusted"}, {"time", "x"}, {"type", "3"}, {"point", "5"}}})));
  auto page = open<ZVExchangeRecordVC>("Points/my_points_record");
  auto earned = cell<ZVExchangeRecordCell>(page->tableView(), 0);
  auto spent = cell<ZVExchangeRecordCell>(page->tableView(), 1);
  auto other = cell<ZVExchangeRecordCell>(page->tableView(), 2);
  ASSERT_TRUE(earned && spent && other);
  EXPECT_EQ(earned->zpoints()->text(), "+20");
  EXPECT_TRUE(earned->zpoints()->textColor()->isEqual(*UIColor::colorWithWhite(124 / 255.0, 1)));
  EXPECT_EQ(earned->timeLabel()->text(), "1970-01-01 00:00:00");
  EXPECT_EQ(spent->zpoints()->text(), "-20");
  EXPECT_TRUE(spent->zpoints()->textColor()->isEqual(*UIColor::colorWithRed(1.0, 0.4, 0, 1)));
  EXPECT_EQ(spent->timeLabel()->text(), "2025-12-31 00:00:00");
  EXPECT_EQ(other->zpoints()->text(), "");
  EXPECT_EQ(other->timeLabel()->text(), "");
  // The same cell, filled with an earning after a spending, shows only the earning.
  spent->initWithData({{"miaoshu", "Post"}, {"time", "0"}, {"type", "7"}});
  // This fill has type 7 and no point, so the "-20" left by the first fill has to be cleared.
  EXPECT_EQ(spent->zpoints()->text(), "");
  EXPECT_EQ(spent->describeLabel()->text(), "Post");
}

// A code other than "01" leaves an empty list under the old balance; a
// reply without a text balance shows 0; the coin follows the number.
TEST_F(Records, PointsPageBalanceAndCodes) {
  answerNext("Points/my_points_record",
             pointsReply("01", json::array({{{"miaoshu", "Sign-in"}, {"time", "0"}, {"type", "1"}, {"point", "5"}}}), "1280"));
  auto page = open<ZVExchangeRecordVC>("Points/my_points_record");
  EXPECT_EQ(page->zpointsLabel()->text(), "1280");
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 1);
  const CGFloat W = 375, band = W * 286 / 540;
  // Right end of a text centred in the width: (W - w) / 2 + w = (w + W) / 2. A text 60 points wide
  // in 375 ends at 217.5, and the coin must begin there. The label's own font is used so that the
  // measured width matches the screen.
  auto coinX = [&](const std::string& text) {
    return (NSAttributedString(text, {{NSFontAttributeName, page->zpointsLabel()->font()}})
                .boundingRectWithSize({100000, band / 3}, NSStringDrawingUsesLineFragmentOrigin)
                .size.width + W) / 2;
  };
  EXPECT_NEAR(page->zpointView()->frame().origin.x, coinX("1280"), 1e-6);

  // This reply carries a row and a balance of 5, and neither may show: the label stays at 1280 and
  // the old row goes.
  answerNext("Points/my_points_record", pointsReply("02", json::array({{{"miaoshu", "x"}}}), "5"));
  reappear("Points/my_points_record");
  EXPECT_EQ(page->zpointsLabel()->text(), "1280");
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);

  // A null list under code 01 counts as no rows, while the balance beside it is still taken.
  answerNext("Points/my_points_record", pointsReply("01", nullptr, "1234567"));
  reappear("Points/my_points_record");
  EXPECT_EQ(page->zpointsLabel()->text(), "1234567");
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_NEAR(page->zpointView()->frame().origin.x, coinX("1234567"), 1e-6);
  EXPECT_GT(page->zpointView()->frame().origin.x, coinX("1280"));

  answerNext("Points/my_points_record", pointsReply("01", json::array(), nullptr));
  reappear("Points/my_points_record");
  // my_zpoints is missing here, and the label must fall to 0 instead of keeping 1234567.
  EXPECT_EQ(page->zpointsLabel()->text(), "0");
}

// Opens one scripted record, expands it by a tap and then answers a reload with code 02, to see
// that the address appears on demand and that the refusal does not cost the rider the list.
TEST_F(Records, ExchangeRecordsByCodeAndTheirAddress) {
  const json address = {{"name", "Sam Rider"}, {"tel", "13800000001"}, {"province", "Zhejiang"}, {"city", "Hangzhou"},
                        {"address", "1 Lake Road"}};
  answerNext("Zpointstore/order_record",
             {{"code", "01"}, {"exchange_record", json::array({{{"record_id", "3"}, {"title", "Tyre pump"}, {"zpoint", "650"},
                                                                 {"time", "0"}, {"note", "Before noon"}, {"address", address}}})}});
  auto records = open<ZVPurchaseRecordVC>("Zpointstore/order_record");
  EXPECT_EQ(hudKind(), ProgressHUDOverlay::Kind::none);
  ASSERT_EQ(records->dataArray().size(), 1u);
  auto row = cell<ZVPurchaseRecordCell>(records->tableView(), 0);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->nameLabel()->text(), "Tyre pump");
  EXPECT_EQ(row->priceLabel()->text(), "650");
  EXPECT_TRUE(row->addressView()->isHidden());
  const CGFloat collapsed = records->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).size.height;
  tap(row->detailView());
  // Fetched anew after the tap, because the table may have built another cell for the row; the
  // helper also lays the window out first.
  row = cell<ZVPurchaseRecordCell>(records->tableView(), 0);
  EXPECT_FALSE(row->addressView()->isHidden());
  EXPECT_EQ(row->addressView()->addressLabel()->text(), "Zhejiang Hangzhou, 1 Lake Road");
  EXPECT_GT(records->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).size.height, collapsed);

  // Code 2 tells its desc and keeps the list; an empty list tells nothing.
  server.scriptNextReply("Zpointstore/order_record", ScriptedReply::withCode("02", "Records are resting"));
  records->requestRecordData();
  ASSERT_TRUE(waitForRequests("Zpointstore/order_record", 2));
  settle([] { return hudKind() == ProgressHUDOverlay::Kind::error; });
  EXPECT_EQ(hudText(), "Records are resting");
  EXPECT_EQ(records->dataArray().size(), 1u);
}

// A prize is received from its record through the confirm screen, once: the
// received record offers nothing more and the server refuses it again.
TEST_F(Records, APrizeIsReceivedFromItsRecordOnce) {
  // An address is stored before anything else, because the confirm button stays disabled without
  // one.
  bool kept = false;
  ZVHttpRequest().modifyAddressWithProvince("Zhejiang", "Hangzhou", "1 Lake Road", "Sam", "13800000001", "", "0",
                                            [&](const auto&) { kept = true; }, nullptr);
  ASSERT_TRUE(waitFor([&] { return kept; }));
  // The id of the new record is followed through the confirm screen and into the second, refused
  // order.
  const std::string record = addWin("4", "Sticker set");
  auto records = open<ZVWinningRecordVC>("Zpointstore/lucky_draw_record");
  auto row = cell<ZVWinningRecordCell>(records->recordTableView(), 0);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->receiveStateBtn()->titleForState(UIControlStateNormal), NSLocalizedString("m_receive"));
  EXPECT_TRUE(row->detailView()->isHidden()) << "no delivery address before it is received";
  tap(row->receiveStateBtn());
  auto confirm = topAs<ZVConfirmOrderVC>();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->recordType(), 1);
  EXPECT_EQ(confirm->productId(), "4");
  EXPECT_EQ(confirm->recordId(), record);
  EXPECT_TRUE(confirm->isFromPrizeVC());
  settle([&] { return confirm->confirmExchangBtn()->isEnabled(); });
  tap(confirm->confirmExchangBtn());
  ASSERT_TRUE(waitForRequests("Zpointstore/order", 1));
  settle([&] { return confirm->bGView() != nullptr; });
  confirm->sureBtnClick();
  Clock::advance(1);
  ASSERT_EQ(top(), records);
  // The first request came from opening the records, the second from returning to them. The reload
  // brings status "1", and with it the changed button.
  ASSERT_TRUE(waitForRequests("Zpointstore/lucky_draw_record", 2));
  ASSERT_TRUE(waitFor([&] { return !records->dataArry().empty() && records->dataArry()[0]->status == "1"; }));
  window->layoutIfNeeded();
  row = cell<ZVWinningRecordCell>(records->recordTableView(), 0);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->receiveStateBtn()->titleForState(UIControlStateNormal), NSLocalizedString("m_received"));
  EXPECT_FALSE(row->receiveStateBtn()->isEnabled());
  // Its detail now shows where it went.
  ASSERT_FALSE(row->detailView()->isHidden());
  tap(row->detailView());
  row = cell<ZVWinningRecordCell>(records->recordTableView(), 0);
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->addressView()->isHidden());
  EXPECT_NE(row->addressView()->addressLabel()->text().find("1 Lake Road"), std::string::npos);

  // The server takes the record once.
  int64_t refused = 0;
  // Sends the same record again without the screen, whose button is now disabled. `refused` starts
  // at 0 for "no answer yet", and the wait ends when the error block stores a code.
  ZVHttpRequest().submitConfirmOrderWithAddressId(riderAddresses().at(0).address_id, "4", record, "", nullptr, [&](const NSError& e) { refused = e.code(); });
  ASSERT_TRUE(waitFor([&] { return refused != 0; }));
  EXPECT_EQ(refused, ZVHttpRequestErrorRefused);
  // One order from the screen and one from the direct call, so the refusal followed a request that
  // was really sent.
  EXPECT_EQ(requestsOf("Zpointstore/order"), 2u);
}

// The rows' blocks do not keep the screen alive.
TEST_F(Records, WinningRecordsGoWhenLeft) {
  addWin("4", "Sticker set");
  std::weak_ptr<ZVWinningRecordVC> weak;
  {
    auto records = open<ZVWinningRecordVC>("Zpointstore/lucky_draw_record");
    // A row must have been built, because its blocks are what could hold the screen.
    ASSERT_TRUE(cell<ZVWinningRecordCell>(records->recordTableView(), 0));
    weak = records;
    goBack();
  }
  // The local pointer ended with the block above; a second on the clock lets the pop finish before
  // the weak pointer is read.
  Clock::advance(1);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
