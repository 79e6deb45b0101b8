// The address book: the list's codes, deleting, the default mark, the
// province and city picker, editing, saving and the keyboard.
#include <gtest/gtest.h>

#include "mall/ZVAddressListCell.h"
#include "mall/ZVAddressListVC.h"
#include "mall/ZVAddressModel.h"
#include "mall/ZVAreaModel.h"
#include "mall/ZVEditAddressVC.h"
#include "mall/ZVIntegralAddress.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ServerState.h"
#include "tests/mall/MallTestSupport.h"

using zv::sim::ScriptedReply;

namespace {

class AddressBook : public zv::test::MallScreenTest {
 protected:
  void SetUp() override {
    MallScreenTest::SetUp();
    signIn();
  }
  // An address the rider keeps on the server.
  void keep(const std::string& street, const std::string& province = "Zhejiang", const std::string& city = "Hangzhou") {
    bool done = false;
    ZVHttpRequest().modifyAddressWithProvince(province, city, street, "Sam Rider", "13800000001", "", "0",
                                              [&](const auto&) { done = true; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return done; }));
  }
  std::vector<std::string> serverStreets() {
    std::vector<std::string> streets;
    for (const auto& address : riderAddresses()) streets.push_back(address.address);
    return streets;
  }
  std::string serverDefault() {
    for (const auto& address : riderAddresses()) {
      if (address.isDefault) return address.address;
    }
    return "";
  }
  std::shared_ptr<ZVAddressListVC> openList(std::vector<bool>* exists = nullptr) {
    auto list = std::make_shared<ZVAddressListVC>();
    if (exists) list->existBlock = [exists](bool exist) { exists->push_back(exist); };
    const size_t before = requestsOf("Zpointstore/lst_address");
    push(list);
    EXPECT_TRUE(waitForRequests("Zpointstore/lst_address", before + 1));
    window->layoutIfNeeded();
    return list;
  }
  std::shared_ptr<ZVAddressListCell> cellAt(const std::shared_ptr<ZVAddressListVC>& list, int64_t section) {
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<ZVAddressListCell>(
        list->addressTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, section)));
    if (!cell) throw std::runtime_error("no cell for section " + std::to_string(section));
    return cell;
  }
  // Swipes the row left and taps its delete button.
  void swipeDelete(const std::shared_ptr<UITableViewCell>& cell) {
    ASSERT_TRUE(cell);
    const CGRect r = cell->convertRectToView(cell->bounds(), nullptr);
    const CGFloat x = r.size.width * 0.6, y = r.origin.y + 18;  // on the name, clear of the Edit button
    window->sendTouch(3, UITouchPhaseBegan, {x, y});
    for (int i = 1; i <= 8; ++i) {
      Clock::advance(0.025);
      window->sendTouch(3, UITouchPhaseMoved, {x - 20.0 * i, y + 1});
    }
    window->sendTouch(3, UITouchPhaseEnded, {x - 160, y + 1});
    Clock::advance(0.5);
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    tap(cell->deleteConfirmationButton());
  }
  // Types the street as the rider would: the placeholder goes first.
  static void typeStreet(const std::shared_ptr<ZVEditAddressVC>& editor, const std::string& street) {
    editor->textViewDidBeginEditing(editor->detailTextView().get());
    editor->detailTextView()->setText(street);
    editor->textViewDidEndEditing(editor->detailTextView().get());
  }
  std::shared_ptr<ZVEditAddressVC> openEditor(const std::shared_ptr<ZVAddressModel>& model = nullptr) {
    auto editor = std::make_shared<ZVEditAddressVC>();
    editor->setAddressType(model ? 0 : 1);
    editor->setAddressModel(model);
    push(editor);
    return editor;
  }
  // Waits for the picker's loads to end.
  void settlePicker(const std::shared_ptr<ZVEditAddressVC>& editor, const std::string& city) {
    settle([&] { return editor->areaCityModel() && editor->areaCityModel()->name == city; });
    settle([] { return false; }, 10);
  }
  // Taps a row of the picker's column, as the rider does.
  void pick(const std::shared_ptr<ZVEditAddressVC>& editor, int64_t row, int64_t component) {
    auto picker = editor->cityPickView();
    auto rowView = picker->viewForRow(row, component);
    ASSERT_TRUE(rowView);
    tap(rowView);
    Clock::advance(1);
  }
};

TEST_F(AddressBook, ListByCode) {
  keep("1 Lake Road");
  keep("2 Hill Road");
  std::vector<bool> exists;
  auto list = openList(&exists);
  ASSERT_EQ(list->addressListArry().size(), 2u);
  EXPECT_EQ(list->addressListArry()[0]->address, "1 Lake Road");  // the default first
  EXPECT_TRUE(list->addressListArry()[0]->isSelected);
  EXPECT_FALSE(list->addressListArry()[1]->isSelected);
  EXPECT_EQ(list->addressTableView()->numberOfSections(), 2);
  EXPECT_EQ(cellAt(list, 0)->setDefaultLabel()->text(), NSLocalizedString("m_default_address"));
  EXPECT_EQ(cellAt(list, 1)->setDefaultLabel()->text(), NSLocalizedString("m_set_default"));

  // Another code keeps the list; code 2 empties it and tells the opener.
  server.scriptNextReply("Zpointstore/lst_address", ScriptedReply::withCode("05", "busy"));
  list->requestAddressListData();
  ASSERT_TRUE(waitForRequests("Zpointstore/lst_address", 2));
  EXPECT_EQ(list->addressListArry().size(), 2u);
  EXPECT_TRUE(exists.empty());
  server.scriptNextReply("Zpointstore/lst_address", ScriptedReply::withCode("02", "No address yet"));
  list->requestAddressListData();
  ASSERT_TRUE(waitForRequests("Zpointstore/lst_address", 3));
  EXPECT_TRUE(list->addressListArry().empty());
  EXPECT_EQ(list->addressTableView()->numberOfSections(), 0);
  EXPECT_EQ(exists, std::vector<bool>{false});
  EXPECT_EQ(hudText(), "No address yet");
}

TEST_F(AddressBook, DeletingOneOfTwoThenTheLast) {
  keep("1 Lake Road");
  keep("2 Hill Road");
  std::vector<bool> exists;
  auto list = openList(&exists);
  swipeDelete(cellAt(list, 1));
  ASSERT_TRUE(waitForRequests("Zpointstore/del_address", 1));
  EXPECT_EQ(exists, std::vector<bool>{true});
  ASSERT_EQ(list->addressListArry().size(), 1u);
  EXPECT_EQ(list->addressListArry()[0]->address, "1 Lake Road");
  EXPECT_EQ(serverStreets(), std::vector<std::string>{"1 Lake Road"});
  swipeDelete(cellAt(list, 0));
  ASSERT_TRUE(waitForRequests("Zpointstore/del_address", 2));
  EXPECT_EQ(exists, (std::vector<bool>{true, false}));
  EXPECT_TRUE(list->addressListArry().empty());
  EXPECT_TRUE(serverStreets().empty());
}

TEST_F(AddressBook, DefaultMarkMovesAtOnceAndARefusalReloads) {
  keep("1 Lake Road");
  keep("2 Hill Road");
  auto list = openList();
  tap(cellAt(list, 1)->setDefaultView());
  EXPECT_FALSE(list->addressListArry()[0]->isSelected);  // before the server answers
  EXPECT_TRUE(list->addressListArry()[1]->isSelected);
  ASSERT_TRUE(waitForRequests("Zpointstore/set_defaddress", 1));
  settle([] { return hudKind() == ProgressHUDOverlay::Kind::success; });
  EXPECT_EQ(serverDefault(), "2 Hill Road");

  // Refused: the list is asked again and shows the server's default.
  goBack();
  list = openList();
  ASSERT_EQ(list->addressListArry()[0]->address, "2 Hill Road");
  server.scriptNextReply("Zpointstore/set_defaddress", ScriptedReply::withCode("02", "Not yours"));
  const size_t loads = requestsOf("Zpointstore/lst_address");
  tap(cellAt(list, 1)->setDefaultView());
  ASSERT_TRUE(waitForRequests("Zpointstore/lst_address", loads + 1));
  EXPECT_TRUE(list->addressListArry()[0]->isSelected);
  EXPECT_EQ(list->addressListArry()[0]->address, "2 Hill Road");
  EXPECT_FALSE(list->addressListArry()[1]->isSelected);
}

TEST_F(AddressBook, ChoosingAnAddressTellsTheOpenerAndGoesBack) {
  keep("1 Lake Road");
  keep("2 Hill Road");
  std::string chosen;
  auto list = std::make_shared<ZVAddressListVC>();
  list->chooseBlock = [&](const std::shared_ptr<ZVAddressModel>& model) { chosen = model->address; };
  push(list);
  ASSERT_TRUE(waitForRequests("Zpointstore/lst_address", 1));
  ASSERT_TRUE(waitFor([&] { return list->addressListArry().size() == 2; }));
  tap(cellAt(list, 1)->addressView()->receiverName());
  Clock::advance(1);
  EXPECT_EQ(chosen, "2 Hill Road");
  EXPECT_NE(top(), list);
}

// Provinces, then the first province's cities; a province's cities are asked
// by its own id; a remembered city row past the new list takes its last city.
TEST_F(AddressBook, PickerFollowsProvincesAndCities) {
  auto editor = openEditor();
  settlePicker(editor, "Guangzhou");
  ASSERT_EQ(editor->provinceArry().size(), 3u);
  EXPECT_EQ(editor->districtBtn()->titleForState(UIControlStateNormal), "GuangdongGuangzhou");
  tap(editor->districtBtn());
  ASSERT_TRUE(editor->btnBackView()->superview());
  settle([] { return false; }, 10);
  pick(editor, 1, 1);  // Shenzhen
  EXPECT_EQ(editor->CityFlag(), 1);
  EXPECT_EQ(editor->districtBtn()->titleForState(UIControlStateNormal), "GuangdongShenzhen");
  pick(editor, 2, 0);  // Beijing, one city
  settlePicker(editor, "Beijing");
  EXPECT_EQ(server.lastRequest("Zpointstore/address")->fields().at("province_id"), "11");
  EXPECT_EQ(editor->CityFlag(), 0);
  EXPECT_EQ(editor->districtBtn()->titleForState(UIControlStateNormal), "BeijingBeijing");
  // The province names stay the server's.
  EXPECT_EQ(editor->provinceArry()[0]->name, "Guangdong");
  EXPECT_EQ(editor->cityArry()[0]->name, "Beijing");
}

// An edited address shows its own province and city at once, then the
// picker selects their rows.
TEST_F(AddressBook, EditingShowsTheAddressOwnAreaThenSelectsIt) {
  auto model = std::make_shared<ZVAddressModel>();
  model->address_id = "1";
  model->province = "Zhejiang";
  model->city = "Ningbo";
  model->name = "Sam";
  model->tel = "13800000001";
  model->address = "9 Sea Road";
  auto editor = openEditor(model);
  EXPECT_EQ(editor->districtBtn()->titleForState(UIControlStateNormal), "ZhejiangNingbo");
  settlePicker(editor, "Ningbo");
  EXPECT_EQ(editor->cityPickView()->selectedRowInComponent(0), 1);
  EXPECT_EQ(editor->cityPickView()->selectedRowInComponent(1), 1);
  EXPECT_EQ(editor->districtBtn()->titleForState(UIControlStateNormal), "ZhejiangNingbo");
  EXPECT_EQ(editor->provinceArry()[0]->name, "Guangdong");
  EXPECT_EQ(model->province, "Zhejiang");  // the address itself is left as it is
}

TEST_F(AddressBook, SaveChecksItsFieldsThenSavesAndGoesBack) {
  auto editor = openEditor();
  settlePicker(editor, "Guangzhou");
  int saved = 0;
  editor->block = [&] { ++saved; };
  struct Case {
    const char* name;
    const char* tel;
    const char* street;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"", "13800000001", "1 Lake Road", "m_name_empty"},
      {"Sam", "12345", "1 Lake Road", "m_phone_wrong"},
      {"Sam", "13800000001", "", "m_address_empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    editor->nameField()->setText(c.name);
    editor->phoneField()->setText(c.tel);
    typeStreet(editor, c.street);
    tap(editor->saveButton());
    EXPECT_EQ(hudText(), NSLocalizedString(c.problem));
    EXPECT_EQ(requestsOf("Zpointstore/add_address"), 0u);
  }
  typeStreet(editor, "1 Lake Road");
  tap(editor->defaultAddressSwitch());
  tap(editor->saveButton());
  ASSERT_TRUE(waitForRequests("Zpointstore/add_address", 1));
  const auto fields = server.lastRequest("Zpointstore/add_address")->fields();
  EXPECT_EQ(fields.at("province"), "Guangdong");
  EXPECT_EQ(fields.at("city"), "Guangzhou");
  EXPECT_EQ(fields.at("address_id"), "");
  EXPECT_EQ(fields.at("status"), "1");
  Clock::advance(1);
  EXPECT_EQ(saved, 1);
  EXPECT_NE(top(), editor);
  EXPECT_EQ(serverStreets(), std::vector<std::string>{"1 Lake Road"});
}

TEST_F(AddressBook, AFailedSaveTellsTheRider) {
  auto editor = openEditor();
  settlePicker(editor, "Guangzhou");
  editor->nameField()->setText("Sam");
  editor->phoneField()->setText("13800000001");
  typeStreet(editor, "1 Lake Road");
  server.scriptNextReply("Zpointstore/add_address", ScriptedReply::dropConnection());
  tap(editor->saveButton());
  settle([] { return hudKind() == ProgressHUDOverlay::Kind::error; });
  EXPECT_EQ(hudText(), NSLocalizedString("m_save_fail"));
  EXPECT_EQ(top(), editor);
  EXPECT_TRUE(editor->saveButton()->isEnabled());
}

// With the keyboard up, the field being typed in stays above it.
TEST_F(AddressBook, NoFieldHidesBehindTheKeyboard) {
  auto editor = openEditor();
  for (const std::shared_ptr<UIView>& field :
       std::vector<std::shared_ptr<UIView>>{editor->phoneField(), editor->detailTextView()}) {
    tap(field);
    Clock::advance(1);
    ASSERT_TRUE(field->isFirstResponder());
    const CGRect shown = field->convertRectToView(field->bounds(), nullptr);
    const CGRect scroll = editor->scrollView()->convertRectToView(editor->scrollView()->bounds(), nullptr);
    EXPECT_LE(CGRectGetMaxY(shown), 667 - zv::Keyboard::kHeight);
    EXPECT_GE(shown.origin.y, scroll.origin.y - 0.5);
  }
  editor->hideKeyBoard();
  Clock::advance(1);
  EXPECT_EQ(editor->scrollView()->frame(), CGRectMake(0, 64, 375, 667 - 64 - ZVEditAddressVC::kBottomHeight));
}

}  // namespace
