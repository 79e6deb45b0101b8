/*
 * Loads the address book, shows it as a table and sends the user's changes to the server. Each
 * appearance starts a request whose reply replaces addressListArry_, and the table reads its
 * sections straight from that array, so every change to it is followed by reloadData. Cells report
 * taps through blocks that lead to the editor or to a new default. The default mark moves on
 * screen first and is reloaded if the server refuses; a deletion waits for the server's word.
 * Replies and cell blocks hold the controller weakly, so they do nothing to the list once it is
 * gone.
 */
#include "mall/ZVAddressListVC.h"

#include <algorithm>

#include "api/ZVHttpRequest.h"
#include "mall/ZVAddressListCell.h"
#include "mall/ZVAddressModel.h"
#include "mall/ZVEditAddressVC.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVTotleAddressModel.h"
#include "platform/quartz/CALayer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"

namespace {

constexpr const char* kAddressListVCCell = "ZVAddressListCell";

}  // namespace

void ZVAddressListVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("m_address_list"));
  view()->setBackgroundColor(ZVMallStyle::grey(239));
  // Must exist before viewWillAppear, which sends the first request through it.
  httpRequest_ = ZVHttpRequest::init();
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  // The table fills what is left between the top 64 points and the add button: on a 568-point
  // screen, 568 - 64 - 50 = 454.
  addressTableView_ = std::make_shared<UITableView>(CGRectMake(0, 64, W, H - 64 - kBottomHeight), UITableViewStyle::Plain);
  addressTableView_->setBackgroundColor(ZVMallStyle::grey(239));
  addressTableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  addressTableView_->registerClass(
      [](const std::string& id) { return std::make_shared<ZVAddressListCell>(id); }, kAddressListVCCell);
  auto me = std::static_pointer_cast<ZVAddressListVC>(self());
  // These pointers share the controller's own reference count but point at its data source and
  // delegate parts. Building them from the bare this would start a second count and delete the
  // controller twice.
  addressTableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  addressTableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  view()->addSubview(addressTableView_);
  initBottomView();
}

void ZVAddressListVC::initBottomView() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  addButton_ = std::make_shared<UIButton>(CGRectMake(0, H - kBottomHeight, W, kBottomHeight));
  addButton_->setBackgroundColor(ZVMallStyle::orange());
  addButton_->setTitle(NSLocalizedString("m_add_new_address"), UIControlStateNormal);
  addButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  addButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  addButton_->addTarget(this, [this](UIControl*) { addBtnAction(); }, UIControlEventTouchUpInside);
  view()->addSubview(addButton_);
}

void ZVAddressListVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // Asked on each appearance and not just once, so that the list is fetched anew on return from
  // the editor.
  requestAddressListData();
}

void ZVAddressListVC::requestAddressListData() {
  std::weak_ptr<ZVAddressListVC> weak = std::static_pointer_cast<ZVAddressListVC>(self());
  httpRequest_->integralAddressListRequestSuccess(
      [weak](const std::shared_ptr<ZVTotleAddressModel>& model) {
        auto me = weak.lock();
        if (!me) return;
        if (model->code == 1) {
          me->addressListArry_ = zv::ModelMapper::objectArrayWithKeyValuesArray<ZVAddressModel>(model->data);
          // isSelected is not among the fields the model maps, so each loaded address starts
          // unmarked and the mark is given here. An empty list has no front element, hence the
          // check.
          if (!me->addressListArry_.empty()) me->addressListArry_.front()->isSelected = true;
        } else if (model->code == 2) {
          // Code 2 empties the list and tells the opener that no address remains. Any other code
          // but 1 leaves the addresses as they were.
          me->addressListArry_.clear();
          if (me->existBlock) me->existBlock(false);
          ZVProgressHUD::showErrorWithStatus(model->desc);
        }
        me->addressTableView_->reloadData();
      },
      nullptr);
}

// Tells the server which address is the default; the marks on screen are already moved by then.
// Success changes nothing in the list, while a refusal loads it again, which puts the mark back on
// the first address received.
void ZVAddressListVC::setDefaultAddressWithModel(const std::shared_ptr<ZVAddressModel>& model) {
  if (!model) return;
  std::weak_ptr<ZVAddressListVC> weak = std::static_pointer_cast<ZVAddressListVC>(self());
  httpRequest_->setDefaultAddressWithAddressId(
      model->address_id,
      [weak](const std::shared_ptr<ZVBaseModel>& reply) {
        if (reply->code == 1) {
          ZVProgressHUD::showSuccessWithStatus(reply->desc);
          return;
        }
        ZVProgressHUD::showErrorWithStatus(reply->desc);
        // The mark was moved before the server answered: show its own again.
        if (auto me = weak.lock()) me->requestAddressListData();
      },
      nullptr);
}

void ZVAddressListVC::pushToEditVCWith(const std::shared_ptr<ZVAddressModel>& model) {
  if (!model || !navigationController()) return;
  auto editor = std::make_shared<ZVEditAddressVC>();
  // Type 0 goes with an existing address, type 1 in addBtnAction with none.
  editor->setAddressType(0);
  // The editor is handed the list's own object, not a copy made here.
  editor->setAddressModel(model);
  navigationController()->pushViewController(editor, true);
}

void ZVAddressListVC::addBtnAction() {
  if (!navigationController()) return;
  auto editor = std::make_shared<ZVEditAddressVC>();
  editor->setAddressType(1);
  navigationController()->pushViewController(editor, true);
}

// One section per address, each with a single row, so that the section header can serve as the gap
// between addresses. An address's index is therefore the section, never the row.
int64_t ZVAddressListVC::numberOfSectionsInTableView(UITableView*) {
  return static_cast<int64_t>(addressListArry_.size());
}

int64_t ZVAddressListVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> ZVAddressListVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                 NSIndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZVAddressListCell>(tableView->dequeueReusableCellWithIdentifier(kAddressListVCCell, indexPath));
  if (!cell) return nullptr;
  const auto section = static_cast<size_t>(indexPath.section());
  // A section beyond the array gives the cell a null address instead of reading past the end.
  cell->setModel(section < addressListArry_.size() ? addressListArry_[section] : nullptr);
  std::weak_ptr<ZVAddressListVC> weak = std::static_pointer_cast<ZVAddressListVC>(self());
  // Set again on each use, since a dequeued cell may have served another row.
  cell->addressBlock = [weak](const std::shared_ptr<ZVAddressModel>& model) {
    if (auto me = weak.lock()) me->pushToEditVCWith(model);
  };
  cell->defaultBlock = [weak](const std::shared_ptr<ZVAddressModel>& model) {
    auto me = weak.lock();
    if (!me) return;
    for (auto& address : me->addressListArry_) {
      // Compared by object, not by id. With A marked and B tapped, the cell has already set B;
      // this loop clears A and the rest, so only B stays marked.
      if (address != model) address->isSelected = false;
    }
    // Redraws the cells whose marks were just cleared, before the request goes out.
    me->addressTableView_->reloadData();
    me->setDefaultAddressWithModel(model);
  };
  return cell;
}

void ZVAddressListVC::tableViewCommitEditingStyle(UITableView*, UITableViewCellEditingStyle editingStyle,
                                                  NSIndexPath forRowAtIndexPath) {
  if (editingStyle != UITableViewCellEditingStyle::Delete) return;
  const auto section = static_cast<size_t>(forRowAtIndexPath.section());
  // The id is taken now, as the section may mean another address by the time the reply comes.
  if (section < addressListArry_.size()) deleteAddress(addressListArry_[section]->address_id);
}

void ZVAddressListVC::deleteAddress(const std::string& addressId) {
  std::weak_ptr<ZVAddressListVC> weak = std::static_pointer_cast<ZVAddressListVC>(self());
  httpRequest_->deleteAddressWithAddressId(
      addressId,
      [weak, addressId](const std::shared_ptr<ZVBaseModel>& reply) {
        auto me = weak.lock();
        // The row goes only after code 1; with any other code the list stays as it is.
        if (!me || reply->code != 1) return;
        // By id: the list may have been reloaded while the request ran.
        std::erase_if(me->addressListArry_, [&](const auto& address) { return address->address_id == addressId; });
        me->addressTableView_->reloadData();
        // Sent after the removal, so deleting the last address reports false.
        if (me->existBlock) me->existBlock(!me->addressListArry_.empty());
        ZVProgressHUD::showSuccessWithStatus(reply->desc);
      },
      nullptr);
}

std::string ZVAddressListVC::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView*, NSIndexPath) {
  return NSLocalizedString("m_delete");
}

CGFloat ZVAddressListVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) {
  return ZVAddressListCell::kRowHeight;
}

// Must match the height of the view made in tableViewViewForHeaderInSection.
CGFloat ZVAddressListVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 10; }

std::shared_ptr<UIView> ZVAddressListVC::tableViewViewForHeaderInSection(UITableView*, int64_t) {
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, ZVMallStyle::screenWidth(), 10));
  header->setBackgroundColor(ZVMallStyle::grey(239));
  return header;
}

CGFloat ZVAddressListVC::tableViewHeightForFooterInSection(UITableView*, int64_t) { return 0; }

void ZVAddressListVC::tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  const auto section = static_cast<size_t>(indexPath.section());
  // Without a chooseBlock the list is only being managed, so a tap neither picks an address nor
  // leaves the page.
  if (section >= addressListArry_.size() || !chooseBlock) return;
  // The opener gets the address before the pop begins, so it can be up to date when it shows
  // again.
  chooseBlock(addressListArry_[section]);
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
