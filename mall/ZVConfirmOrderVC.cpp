/*
 * Runs the confirm screen: it finds a delivery address, previews the order for that address and
 * product, and sends the order. viewDidLoad builds the views and calls checkAddress; the list
 * reply settles addressId_, and requestConfirmOrderDataWithAddressId then fetches the preview that
 * the two table rows draw. Returning from the address list or the editor leads back into these
 * requests. addressId_ decides which address row appears, what a tap opens and whether the order
 * may go, while submitting_ guards against sending twice. Replies hold the screen weakly, so a
 * late one does not keep it alive.
 */
#include "mall/ZVConfirmOrderVC.h"

#include "api/ZVHttpRequest.h"
#include "mall/ZVAddressListVC.h"
#include "mall/ZVAddressModel.h"
#include "mall/ZVConfirmModel.h"
#include "mall/ZVConfirmOrderCells.h"
#include "mall/ZVEditAddressVC.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVProductModel.h"
#include "mall/ZVTotleAddressModel.h"
#include "platform/quartz/CALayer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "ui/UIView+FindFirstResponder.h"
#include "ui/ZVProgressHUD.h"

using ZVMallStyle::grey;

namespace {

constexpr const char* kAddressCell = "ZVConfirmAddressCell";
constexpr const char* kEditCell = "ZVConfirmEidtAddressCell";
constexpr const char* kGoodsCell = "ZVConfirmOrderCell";
// Height of the whole footer: a grey gap of 10 and a white card of 120. In the card the remark box
// starts at 34 and is 130 - 54 = 76 high, which leaves 10 below it.
constexpr CGFloat kFooterHeight = 130;

}  // namespace

ZVConfirmOrderVC::ZVConfirmOrderVC() = default;

ZVConfirmOrderVC::~ZVConfirmOrderVC() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

std::shared_ptr<ZVConfirmOrderVC> ZVConfirmOrderVC::me() { return std::static_pointer_cast<ZVConfirmOrderVC>(self()); }

// The table is made before the footer, because initFooterView hands its view to tableView_, and
// the button before setConfirmUsable, which writes to it. checkAddress comes last since its reply
// touches both. recordType_ is read here for the texts, so it has to be set before the view loads.
void ZVConfirmOrderVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString(recordType_ == 1 ? "m_receive_prize" : "m_confirm_order"));
  view()->setBackgroundColor(grey(239));
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  // 124 is 64 points above the table and 60 below for the bottom bar. With H = 667 the table is
  // 543 high and ends at 607, where the bar begins.
  tableView_ = std::make_shared<UITableView>(CGRectMake(0, 64, W, H - 124), UITableViewStyle::Plain);
  tableView_->setBackgroundColor(grey(239));
  tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  tableView_->registerClass([](const std::string& id) { return std::make_shared<ZVConfirmAddressCell>(id); }, kAddressCell);
  tableView_->registerClass([](const std::string& id) { return std::make_shared<ZVConfirmEidtAddressCell>(id); }, kEditCell);
  tableView_->registerClass([](const std::string& id) { return std::make_shared<ZVConfirmOrderCell>(id); }, kGoodsCell);
  // The two-argument shared_ptr shares the screen's own count while pointing at its data source
  // part; a fresh shared_ptr made from this would be a second owner and delete the object twice.
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me(), static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me(), static_cast<UITableViewDelegate*>(this)));
  view()->addSubview(tableView_);
  initFooterView();

  bottomView_ = std::make_shared<UIView>(CGRectMake(0, H - kBottomHeight, W, kBottomHeight));
  bottomView_->setBackgroundColor(UIColor::whiteColor());
  auto line = std::make_shared<UIView>(CGRectMake(0, 0, W, 1));
  line->setBackgroundColor(grey(225));
  bottomView_->addSubview(line);
  confirmExchangBtn_ = std::make_shared<UIButton>(CGRectMake(W - 150, 8, 135, kBottomHeight - 16));
  confirmExchangBtn_->layer()->setCornerRadius((kBottomHeight - 16) / 2);
  confirmExchangBtn_->setTitle(NSLocalizedString(recordType_ == 1 ? "m_receive" : "m_confirm_exchange"),
                               UIControlStateNormal);
  confirmExchangBtn_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  confirmExchangBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  confirmExchangBtn_->addTarget(this, [this](UIControl*) { confirmExchangBtnAction(); }, UIControlEventTouchUpInside);
  bottomView_->addSubview(confirmExchangBtn_);
  view()->addSubview(bottomView_);
  setConfirmUsable(false);  // until an address is known

  auto tap = std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer*) { ZVRegisterTapAction(); });
  // Lets the touch go on to the row or button under it; a recognised tap would otherwise cancel
  // it.
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
  checkAddress();
}

void ZVConfirmOrderVC::initFooterView() {
  const CGFloat W = ZVMallStyle::screenWidth();
  footerView_ = std::make_shared<UIView>(CGRectMake(0, 0, W, kFooterHeight));
  footerView_->setBackgroundColor(grey(239));
  auto card = std::make_shared<UIView>(CGRectMake(0, 10, W, kFooterHeight - 10));
  card->setBackgroundColor(UIColor::whiteColor());
  footerView_->addSubview(card);
  auto caption = std::make_shared<UILabel>(CGRectMake(15, 10, W - 30, 20));
  caption->setText(NSLocalizedString("m_remark"));
  caption->setFont(UIFont::systemFontOfSize(15));
  caption->setTextColor(grey(51));
  card->addSubview(caption);
  remarkTextView_ = std::make_shared<UITextView>(CGRectMake(10, 34, W - 20, kFooterHeight - 54));
  remarkTextView_->setFont(UIFont::systemFontOfSize(14));
  remarkTextView_->setBackgroundColor(grey(248));
  remarkTextView_->layer()->setCornerRadius(4);
  remarkTextView_->setDelegate(std::shared_ptr<UITextViewDelegate>(me(), static_cast<UITextViewDelegate*>(this)));
  card->addSubview(remarkTextView_);
  showRemarkPlaceholder(true);
  tableView_->setTableFooterView(footerView_);
}

// On the first appearance addressId_ is unset until the list has answered, so the request at the
// end returns at once and the first preview comes from checkAddress's reply. Later appearances ask
// again with the current address.
void ZVConfirmOrderVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // On every appearance: leaving the screen removed them.
  if (!observingKeyboard_) {
    observingKeyboard_ = true;
    std::weak_ptr<ZVConfirmOrderVC> weak = me();
    auto* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, UIKeyboardDidShowNotification, [weak](const NSNotification& n) {
      if (auto screen = weak.lock()) screen->keyboardWasShown(n);
    });
    center->addObserver(this, UIKeyboardWillHideNotification, [weak](const NSNotification& n) {
      if (auto screen = weak.lock()) screen->keyboardWillBeHidden(n);
    });
  }
  // Back from the address list: the chosen address is the one to preview.
  requestConfirmOrderDataWithAddressId(addressId_, productId_);
}

// The flag is cleared together with the observers: left true, it would make the next
// viewWillAppear skip registering, and the table would no longer make room for the keyboard.
void ZVConfirmOrderVC::viewDidDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewDidDisappear(animated);
  observingKeyboard_ = false;
  NSNotificationCenter::defaultCenter()->removeObserver(this, UIKeyboardDidShowNotification);
  NSNotificationCenter::defaultCenter()->removeObserver(this, UIKeyboardWillHideNotification);
}

void ZVConfirmOrderVC::setConfirmUsable(bool usable) {
  confirmExchangBtn_->setEnabled(usable);
  confirmExchangBtn_->setBackgroundColor(usable ? ZVMallStyle::orange() : ZVMallStyle::unusable());
}

// Asks for the rider's addresses and settles addressId_. Code 1 with entries takes the first one,
// code 2 stores an empty id, and another code shows the server's text and leaves addressId_ as it
// was. The table is then redrawn and a preview asked for.
void ZVConfirmOrderVC::checkAddress() {
  std::weak_ptr<ZVConfirmOrderVC> weak = me();
  ZVHttpRequest().integralAddressListRequestSuccess(
      [weak](const std::shared_ptr<ZVTotleAddressModel>& model) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->addressListArray_.clear();
        if (model->code == 1) {
          auto list = zv::ModelMapper::objectArrayWithKeyValuesArray<ZVAddressModel>(model->data);
          if (!list.empty()) {
            screen->addressListArray_ = list;
            screen->addressId_ = list.front()->address_id;
            // The list may answer while an order is being sent; submitting_ then keeps the button
            // off, so the reply cannot open the way to a second order.
            screen->setConfirmUsable(!screen->submitting_);
          }
        } else if (model->code == 2) {
          // Empty, not unset: unset means that no answer has come, which hides the add-address row
          // and stops the preview request. With an empty id the preview is still asked for.
          screen->addressId_ = "";
          screen->setConfirmUsable(false);
          screen->previewAddress_ = nullptr;
        } else {
          ZVProgressHUD::showErrorWithStatus(NSString::stringWithFormat("%@", model->desc));
        }
        screen->tableView_->reloadData();
        screen->requestConfirmOrderDataWithAddressId(screen->addressId_, screen->productId_);
      },
      nullptr);
}

// Both ids must be set, though the address id may be empty. Requests are numbered, and a reply
// counts when its number is still the latest: with previews 1 and 2 out, reply 1 is dropped
// whether it comes before or after reply 2, so the rows cannot fall back to an earlier address.
void ZVConfirmOrderVC::requestConfirmOrderDataWithAddressId(const std::optional<std::string>& addressId,
                                                            const std::optional<std::string>& productId) {
  if (!addressId || !productId) return;
  const int64_t asked = ++previewsAsked_;
  std::weak_ptr<ZVConfirmOrderVC> weak = me();
  ZVHttpRequest().confirmOrderWithAddressID(
      addressId, productId,
      [weak, asked](const std::shared_ptr<ZVConfirmModel>& model) {
        auto screen = weak.lock();
        if (!screen || asked != screen->previewsAsked_) return;  // a later preview is on its way
        screen->dataModel_ = model;
        screen->previewAddress_ = zv::ModelMapper::objectWithKeyValues<ZVAddressModel>(model->address);
        screen->previewProduct_ = zv::ModelMapper::objectWithKeyValues<ZVProductModel>(model->product);
        // A received prize shows 0 points whatever the reply said. This has to precede reloadData,
        // since the goods cell is handed this same object.
        if (screen->previewProduct_ && screen->recordType_ == 1) {
          screen->previewProduct_->zpoint = NSString::stringWithFormat("%zi", 0);
        }
        screen->tableView_->reloadData();
      },
      nullptr);
}

// Opens the address list if there is a navigation controller. Choosing an entry just stores its
// id; viewWillAppear asks for the matching preview when this screen returns.
void ZVConfirmOrderVC::addressListVCAction() {
  if (!navigationController()) return;
  auto list = std::make_shared<ZVAddressListVC>();
  auto screen = me();
  list->chooseBlock = [screen](const std::shared_ptr<ZVAddressModel>& chosen) {
    if (chosen) screen->addressId_ = chosen->address_id;
  };
  list->existBlock = [screen](bool exist) {
    if (exist && !screen->addressListArray_.empty()) screen->addressId_ = screen->addressListArray_.front()->address_id;
    screen->checkAddress();
  };
  navigationController()->pushViewController(list, true);
}

void ZVConfirmOrderVC::editAddressAction() {
  if (!navigationController()) return;
  auto editor = std::make_shared<ZVEditAddressVC>();
  editor->setAddressType(1);
  std::weak_ptr<ZVConfirmOrderVC> weak = me();
  editor->block = [weak] {
    if (auto screen = weak.lock()) screen->checkAddress();
  };
  navigationController()->pushViewController(editor, true);
}

// The hint is real text in the box, so the flag, not the text, tells whether a remark was typed.
std::string ZVConfirmOrderVC::remarkText() const { return showingPlaceholder_ ? "" : remarkTextView_->text(); }

void ZVConfirmOrderVC::confirmExchangBtnAction() {
  if (submitting_ || !addressId_ || addressId_->empty()) return;
  // Closing the keyboard first ends the editing, so the remark is settled before remarkText reads
  // it below.
  hideKeyBoard();
  submitting_ = true;
  setConfirmUsable(false);
  ZVProgressHUD::show();
  // The record id depends on isFromPrizeVC_; recordType_ alone changes the texts and the points,
  // not this.
  const std::string recordId = isFromPrizeVC_ ? recordId_ : "";
  std::weak_ptr<ZVConfirmOrderVC> weak = me();
  ZVHttpRequest().submitConfirmOrderWithAddressId(
      addressId_, productId_, recordId, remarkText(),
      [weak](const std::shared_ptr<ZVBaseModel>&) {
        ZVProgressHUD::dismiss();
        // submitting_ stays true after a success, so the button remains off and a later list reply
        // cannot enable it.
        if (auto screen = weak.lock()) screen->showSuccessView();
      },
      [weak](const NSError&) {
        auto screen = weak.lock();
        if (!screen) return;
        // Refused or failed: what went wrong was shown; the rider may try again.
        screen->submitting_ = false;
        screen->setConfirmUsable(true);
      });
}

void ZVConfirmOrderVC::showSuccessView() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  bGView_ = std::make_shared<UIView>(CGRectMake(0, 0, W, H));
  bGView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
  // At most 280 wide, with at least 30 free at either side: W = 320 gives 260 at x = 30, W = 375
  // gives 280 at x = 47.5.
  const CGFloat cardWidth = std::min<CGFloat>(280, W - 60);
  auto card = std::make_shared<UIView>(CGRectMake((W - cardWidth) / 2, H / 2 - 110, cardWidth, 220));
  card->setBackgroundColor(UIColor::whiteColor());
  card->layer()->setCornerRadius(10);
  bGView_->addSubview(card);
  auto icon = std::make_shared<UIImageView>(CGRectMake(cardWidth / 2 - 28, 24, 56, 56));
  icon->setImage(UIImage::imageNamed("exchange_success"));
  card->addSubview(icon);
  auto text = std::make_shared<UILabel>(CGRectMake(15, 92, cardWidth - 30, 48));
  text->setText(NSLocalizedString(recordType_ == 1 ? "m_receive_success" : "m_exchange_success"));
  text->setNumberOfLines(2);
  text->setTextAlignment(NSTextAlignment::Center);
  text->setFont(UIFont::systemFontOfSize(17));
  text->setTextColor(grey(51));
  card->addSubview(text);
  auto sure = std::make_shared<UIButton>(CGRectMake(30, 156, cardWidth - 60, 42));
  sure->setBackgroundColor(ZVMallStyle::orange());
  sure->layer()->setCornerRadius(21);
  sure->setTitle(NSLocalizedString("Sure"), UIControlStateNormal);
  sure->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  sure->addTarget(this, [this](UIControl*) { sureBtnClick(); }, UIControlEventTouchUpInside);
  card->addSubview(sure);
  view()->addSubview(bGView_);
}

void ZVConfirmOrderVC::sureBtnClick() {
  removeBGView();
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

void ZVConfirmOrderVC::removeBGView() {
  if (bGView_) bGView_->removeFromSuperview();
  bGView_.reset();
}

// ---- keyboard and remark --------------------------------------------------------------

void ZVConfirmOrderVC::hideKeyBoard() {
  if (auto responder = UIViewFindFirstResponder::findFirstResponder(view())) responder->resignFirstResponder();
}

void ZVConfirmOrderVC::ZVRegisterTapAction() { hideKeyBoard(); }

// Shrinks the table when the keyboard's top comes within 90 points of the remark box, and
// otherwise leaves it alone. Both rectangles are first brought into the table's coordinates,
// because the keyboard's arrives in window coordinates and the box sits inside the scrolling
// footer.
void ZVConfirmOrderVC::keyboardWasShown(const NSNotification& notification) {
  const nlohmann::json info = notification.userInfo.is_object() ? notification.userInfo : nlohmann::json::object();
  const CGRect keyboard = zv::rectFromUserInfo(info.value(UIKeyboardFrameEndUserInfoKey, nlohmann::json()));
  const CGRect inTable = tableView_->convertRectFromView(keyboard, nullptr);
  // The reference is the remark's bottom: the keyboard must leave room below it.
  const CGRect remark = remarkTextView_->convertRectToView(remarkTextView_->bounds(), tableView_);
  if (inTable.origin.y - CGRectGetMaxY(remark) >= 90) return;
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  // The lower edge moves up to the keyboard's top: H = 667 and a keyboard of 216 give a height of
  // 387, and 64 + 387 = 451 = 667 - 216. The limit of 0 rules out a negative height.
  tableView_->setFrame(CGRectMake(0, 64, W, std::max<CGFloat>(0, H - keyboard.size.height - 64)));
  // Scrolls after the resize, since what is visible depends on the new frame; the inset of -10
  // adds 10 points above and below the box.
  tableView_->scrollRectToVisible(CGRectInset(remark, 0, -10), true);
}

void ZVConfirmOrderVC::keyboardWillBeHidden(const NSNotification& notification) {
  double duration = 0.25;
  if (notification.userInfo.is_object()) {
    duration = notification.userInfo.value(UIKeyboardAnimationDurationUserInfoKey, 0.25);
  }
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  // The animation holds the table itself, not the screen. The frame it restores must match the one
  // in viewDidLoad.
  auto table = tableView_;
  UIView::animateWithDuration(duration, [table, W, H] {
    table->setContentOffset(CGPointMake(0, 0));
    table->setFrame(CGRectMake(0, 64, W, H - 124));
  });
}

// With true the hint goes in as grey text; with false the present text stays and turns dark.
// remarkText relies on the flag set here.
void ZVConfirmOrderVC::showRemarkPlaceholder(bool show) {
  showingPlaceholder_ = show;
  remarkTextView_->setText(show ? NSLocalizedString("m_remark_placeholder") : remarkTextView_->text());
  remarkTextView_->setTextColor(show ? grey(187) : grey(51));
}

void ZVConfirmOrderVC::textViewDidBeginEditing(UITextView* textView) {
  if (!showingPlaceholder_) return;
  showingPlaceholder_ = false;
  textView->setText("");
  textView->setTextColor(grey(51));
}

void ZVConfirmOrderVC::textViewDidEndEditing(UITextView* textView) {
  if (textView->text().empty()) showRemarkPlaceholder(true);
}

// ---- table ---------------------------------------------------------------------------

int64_t ZVConfirmOrderVC::numberOfSectionsInTableView(UITableView*) { return 2; }

int64_t ZVConfirmOrderVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> ZVConfirmOrderVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                  NSIndexPath indexPath) {
  std::weak_ptr<ZVConfirmOrderVC> weak = me();
  if (indexPath.section() == 1) {
    auto cell = std::dynamic_pointer_cast<ZVConfirmOrderCell>(tableView->dequeueReusableCellWithIdentifier(kGoodsCell, indexPath));
    if (cell) cell->setModel(previewProduct_);
    return cell;
  }
  // The full address row needs both an id and a previewed address.
  // tableViewHeightForRowAtIndexPath repeats this test, and the two must change together, or a
  // cell gets the height of the other kind.
  if (previewAddress_ && addressId_ && !addressId_->empty()) {
    auto cell = std::dynamic_pointer_cast<ZVConfirmAddressCell>(tableView->dequeueReusableCellWithIdentifier(kAddressCell, indexPath));
    if (!cell) return nullptr;
    cell->setModel(previewAddress_);
    // Set whenever a cell is dequeued, because it may be a reused one; weak, since the screen owns
    // the table that shows the cell.
    cell->addressBlock = [weak] {
      if (auto screen = weak.lock()) screen->addressListVCAction();
    };
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<ZVConfirmEidtAddressCell>(tableView->dequeueReusableCellWithIdentifier(kEditCell, indexPath));
  if (!cell) return nullptr;
  // While the address list has not answered, the row waits without a button.
  cell->setHidden(!addressId_);
  cell->block = [weak] {
    if (auto screen = weak.lock()) screen->editAddressAction();
  };
  return cell;
}

CGFloat ZVConfirmOrderVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  if (indexPath.section() == 1) return ZVConfirmOrderCell::kHeight;
  if (previewAddress_ && addressId_ && !addressId_->empty()) return ZVConfirmAddressCell::heightFor(previewAddress_);
  return ZVConfirmEidtAddressCell::kHeight;
}

CGFloat ZVConfirmOrderVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 10; }

std::shared_ptr<UIView> ZVConfirmOrderVC::tableViewViewForHeaderInSection(UITableView*, int64_t) {
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, ZVMallStyle::screenWidth(), 1));
  header->setBackgroundColor(grey(239));
  return header;
}

CGFloat ZVConfirmOrderVC::tableViewHeightForFooterInSection(UITableView*, int64_t) { return 0; }

// Follows the three states of addressId_: unset ignores the tap, empty opens the editor, and an id
// opens the list.
void ZVConfirmOrderVC::tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  if (indexPath.section() != 0 || !addressId_) return;
  if (addressId_->empty()) {
    editAddressAction();
  } else {
    addressListVCAction();
  }
}
