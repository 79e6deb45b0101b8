// The confirm screen: the address reply's codes, the preview, the order's
// protected form, the balance, choosing and adding an address, the confirm
// button's one submission, and the keyboard on each appearance.
#include <gtest/gtest.h>

#include "mall/ZVAddressListCell.h"
#include "mall/ZVAddressListVC.h"
#include "mall/ZVConfirmOrderCells.h"
#include "mall/ZVConfirmOrderVC.h"
#include "mall/ZVEditAddressVC.h"
#include "mall/ZVIntegralAddress.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVProductModel.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/CheckCodeKit.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ServerState.h"
#include "tests/mall/MallTestSupport.h"

using nlohmann::json;
using zv::sim::ScriptedReply;

namespace {

class ConfirmOrder : public zv::test::MallScreenTest {
 protected:
  void SetUp() override {
    MallScreenTest::SetUp();
    signIn();
  }
  std::string keep(const std::string& street) {
    bool done = false;
    ZVHttpRequest().modifyAddressWithProvince("Zhejiang", "Hangzhou", street, "Sam Rider", "13800000001", "", "0",
                                              [&](const auto&) { done = true; }, nullptr);
    EXPECT_TRUE(waitFor([&] { return done; }));
    for (const auto& address : riderAddresses()) {
      if (address.address == street) return address.address_id;
    }
    return "";
  }
  std::shared_ptr<ZVConfirmOrderVC> open(const std::string& productId = "1", int recordType = 0,
                                         const std::string& recordId = "", bool previewed = true) {
    auto confirm = std::make_shared<ZVConfirmOrderVC>();
    confirm->setProductId(productId);
    confirm->setRecordType(recordType);
    if (recordType == 1) {
      confirm->setRecordId(recordId);
      confirm->setIsFromPrizeVC(true);
    }
    const size_t lists = requestsOf("Zpointstore/lst_address");
    push(confirm);
    EXPECT_TRUE(waitForRequests("Zpointstore/lst_address", lists + 1));
    if (previewed) settle([&] { return confirm->previewProduct() != nullptr; });
    window->layoutIfNeeded();
    return confirm;
  }
  std::shared_ptr<UITableViewCell> row(const std::shared_ptr<ZVConfirmOrderVC>& confirm, int64_t section) {
    window->layoutIfNeeded();
    return confirm->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, section));
  }
  // The order's four values, as the server reads them out of "content".
  json lastOrder() {
    auto request = server.lastRequest("Zpointstore/order");
    if (!request) return nullptr;
    return json::parse(CheckCodeKit::decode(request->fields().at("content")), nullptr, false);
  }
  static bool usable(const std::shared_ptr<ZVConfirmOrderVC>& confirm) { return confirm->confirmExchangBtn()->isEnabled(); }
};

TEST_F(ConfirmOrder, AddressReplyByCode) {
  struct Case {
    ScriptedReply reply;
    std::optional<std::string> addressId;
    bool usable;
    bool editRow;
    std::string hud;
  };
  const std::string id = keep("1 Lake Road");
  const std::vector<Case> cases = {
      {ScriptedReply(), id, true, false, ""},  // the server's own answer: the rider's address
      {ScriptedReply::withCode("02", "No address yet"), "", false, true, ""},
      {ScriptedReply::withCode("07", "Try later"), std::nullopt, false, true, "Try later"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    goBack();
    ProgressHUDOverlay::dismiss();
    if (i > 0) server.scriptNextReply("Zpointstore/lst_address", c.reply);
    const size_t previews = requestsOf("Zpointstore/confirm_order");
    auto confirm = open("1", 0, "", c.addressId.has_value());
    EXPECT_EQ(confirm->addressId(), c.addressId);
    EXPECT_EQ(usable(confirm), c.usable);
    EXPECT_TRUE(confirm->confirmExchangBtn()->backgroundColor()->isEqual(
        *(c.usable ? ZVMallStyle::orange() : ZVMallStyle::unusable())));
    EXPECT_EQ(std::dynamic_pointer_cast<ZVConfirmEidtAddressCell>(row(confirm, 0)) != nullptr, c.editRow);
    EXPECT_EQ(hudKind() == ProgressHUDOverlay::Kind::error ? hudText() : "", c.hud);
    // The preview follows every reply but one that left the address unknown.
    EXPECT_EQ(requestsOf("Zpointstore/confirm_order") - previews, c.addressId ? 1u : 0u);
  }
}

// An exchange: the goods at its price; the order goes as "content" and
// "language" alone, the four values inside, the remark empty; code 1 stores
// the new balance and the success view's button goes back.
TEST_F(ConfirmOrder, AnExchangeSendsItsProtectedFormAndStoresTheBalance) {
  const std::string id = keep("1 Lake Road");
  auto confirm = open("1");
  ASSERT_TRUE(confirm->previewProduct());
  EXPECT_EQ(confirm->previewProduct()->zpoint, "300");
  auto goods = std::dynamic_pointer_cast<ZVConfirmOrderCell>(row(confirm, 1));
  ASSERT_TRUE(goods);
  EXPECT_EQ(goods->priceLabel()->text(), "300");
  ASSERT_TRUE(std::dynamic_pointer_cast<ZVConfirmAddressCell>(row(confirm, 0)));

  tap(confirm->confirmExchangBtn());
  ASSERT_TRUE(waitForRequests("Zpointstore/order", 1));
  const auto fields = server.lastRequest("Zpointstore/order")->fields();
  EXPECT_EQ(fields.size(), 2u);
  EXPECT_TRUE(fields.count("content") && fields.count("language"));
  EXPECT_EQ(lastOrder(), (json{{"address_id", id}, {"product_id", "1"}, {"record_id", ""}, {"note", ""}}));
  settle([&] { return confirm->bGView() != nullptr; });
  ASSERT_TRUE(confirm->bGView());
  EXPECT_EQ(riderPoints(), 1280 - 300);
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("ownedZpoint"), "980");
  confirm->sureBtnClick();
  Clock::advance(1);
  EXPECT_NE(top(), confirm);
}

// A prize shows the price 0 and sends its record id; the remark goes along.
TEST_F(ConfirmOrder, APrizeShowsNothingToPayAndSendsItsRecord) {
  const std::string id = keep("1 Lake Road");
  const std::string record = addWin("4", "Sticker set");
  auto confirm = open("4", 1, record);
  EXPECT_EQ(confirm->previewProduct()->zpoint, "0");
  tap(confirm->remarkTextView());
  ASSERT_TRUE(confirm->remarkTextView()->isFirstResponder());
  EXPECT_EQ(confirm->remarkText(), "");
  confirm->remarkTextView()->setText("Leave it at the door");
  confirm->hideKeyBoard();
  Clock::advance(1);
  tap(confirm->confirmExchangBtn());
  ASSERT_TRUE(waitForRequests("Zpointstore/order", 1));
  EXPECT_EQ(lastOrder(), (json{{"address_id", id}, {"product_id", "4"}, {"record_id", record}, {"note", "Leave it at the door"}}));
  settle([&] { return confirm->bGView() != nullptr; });
  EXPECT_EQ(riderPoints(), 1280);  // a prize costs nothing
}

// From the tap until the reply the button is off under the HUD: a second
// tap sends nothing; a refusal gives it back.
TEST_F(ConfirmOrder, TheButtonSendsOneOrderUntilTheReply) {
  keep("1 Lake Road");
  auto confirm = open("1");
  // The refusal comes late enough (real time) that both taps are before it.
  auto late = ScriptedReply::withCode("02", "Not enough points");
  late.delayMilliseconds = 1500;
  server.scriptNextReply("Zpointstore/order", late);
  tap(confirm->confirmExchangBtn());
  EXPECT_FALSE(usable(confirm));
  EXPECT_EQ(hudKind(), ProgressHUDOverlay::Kind::spinner);
  confirm->confirmExchangBtnAction();  // a second tap, however it came
  ASSERT_TRUE(waitForRequests("Zpointstore/order", 1));
  settle([&] { return usable(confirm); });
  EXPECT_TRUE(usable(confirm));
  EXPECT_EQ(hudText(), "Not enough points");
  EXPECT_EQ(requestsOf("Zpointstore/order"), 1u);
  EXPECT_FALSE(confirm->bGView());
}

// A rider without an address adds one in the editor; back on the screen it
// is the one the order goes to.
TEST_F(ConfirmOrder, ANewAddressSavedInTheEditorIsPicked) {
  auto confirm = open("1");
  ASSERT_EQ(confirm->addressId(), "");
  auto editRow = std::dynamic_pointer_cast<ZVConfirmEidtAddressCell>(row(confirm, 0));
  ASSERT_TRUE(editRow);
  tap(editRow->editBtn());
  auto editor = topAs<ZVEditAddressVC>();
  ASSERT_TRUE(editor);
  settle([&] { return editor->areaCityModel() != nullptr; });
  editor->nameField()->setText("Sam Rider");
  editor->phoneField()->setText("13800000001");
  editor->textViewDidBeginEditing(editor->detailTextView().get());
  editor->detailTextView()->setText("3 Bay Road");
  const size_t lists = requestsOf("Zpointstore/lst_address");
  tap(editor->saveButton());
  ASSERT_TRUE(waitForRequests("Zpointstore/add_address", 1));
  ASSERT_TRUE(waitForRequests("Zpointstore/lst_address", lists + 1));
  settle([&] { return confirm->previewAddress() != nullptr; });
  EXPECT_EQ(top(), confirm);
  EXPECT_FALSE(confirm->addressId().value_or("").empty());
  EXPECT_TRUE(usable(confirm));
  ASSERT_TRUE(confirm->previewAddress());
  EXPECT_EQ(confirm->previewAddress()->address, "3 Bay Road");
}

// The address chosen in the list is the one previewed and ordered to when
// the screen shows again.
TEST_F(ConfirmOrder, AChosenAddressIsKeptOnReturn) {
  keep("1 Lake Road");
  const std::string second = keep("2 Hill Road");
  auto confirm = open("1");
  auto address = std::dynamic_pointer_cast<ZVConfirmAddressCell>(row(confirm, 0));
  ASSERT_TRUE(address);
  tap(address->addressView()->addressBtn());
  auto list = topAs<ZVAddressListVC>();
  ASSERT_TRUE(list);
  ASSERT_TRUE(waitForRequests("Zpointstore/lst_address", 2));
  ASSERT_TRUE(waitFor([&] { return list->addressListArry().size() == 2; }));
  window->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<ZVAddressListCell>(
      list->addressTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 1)));
  ASSERT_TRUE(cell);
  tap(cell->addressView()->receiverName());
  Clock::advance(1);
  ASSERT_EQ(top(), confirm);
  settle([&] { return confirm->previewAddress() && confirm->previewAddress()->address_id == second; });
  EXPECT_EQ(confirm->addressId(), second);
  EXPECT_EQ(server.lastRequest("Zpointstore/confirm_order")->fields().at("address_id"), second);
  tap(confirm->confirmExchangBtn());
  ASSERT_TRUE(waitForRequests("Zpointstore/order", 1));
  EXPECT_EQ(lastOrder().value("address_id", ""), second);
}

// The keyboard lifts the remark into view also after the screen was left
// and shown again.
TEST_F(ConfirmOrder, TheKeyboardIsFollowedOnEveryAppearance) {
  keep("1 Lake Road");
  auto confirm = open("1");
  for (int appearance = 0; appearance < 2; ++appearance) {
    SCOPED_TRACE(appearance);
    tap(confirm->remarkTextView());
    Clock::advance(1);
    ASSERT_TRUE(confirm->remarkTextView()->isFirstResponder());
    const CGRect remark = confirm->remarkTextView()->convertRectToView(confirm->remarkTextView()->bounds(), nullptr);
    EXPECT_LE(CGRectGetMaxY(remark), 667 - zv::Keyboard::kHeight);
    confirm->hideKeyBoard();
    Clock::advance(1);
    EXPECT_EQ(confirm->tableView()->frame(), CGRectMake(0, 64, 375, 667 - 124));
    push(std::make_shared<UIViewController>());
    goBack();
  }
}

}  // namespace
