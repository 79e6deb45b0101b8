/*
 * Holds the state of the confirm screen and the calls that drive it. A caller sets the record
 * type, the product id and the prize fields, then shows the screen; the replies fill the address
 * and preview members, and the table methods read those to build the rows. The screen is data
 * source and delegate of its own table and delegate of the remark box. viewDidLoad makes the
 * views, so the accessors for them return null before it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITextView.h"

class NSNotification;
class UIButton;
class ZVAddressModel;
class ZVConfirmModel;
class ZVIntegralAddress;
class ZVProductModel;

// The last step of an exchange (recordType 0) and the receiving of a
// lottery prize (recordType 1, isFromPrizeVC): the delivery address, the
// goods, a remark, and the confirm button. The order goes once; a success
// shows its view, whose button goes back.
class ZVConfirmOrderVC : public ZVSecondLevelBaseVC,
                         public UITableViewDataSource,
                         public UITableViewDelegate,
                         public UITextViewDelegate {
 public:
  ZVConfirmOrderVC();
  ~ZVConfirmOrderVC() override;

  int recordType() const { return recordType_; }
  // Set this before the view loads: viewDidLoad reads it for the title and the button text.
  void setRecordType(int type) { recordType_ = type; }
  const std::optional<std::string>& productId() const { return productId_; }
  void setProductId(const std::optional<std::string>& id) { productId_ = id; }
  const std::string& recordId() const { return recordId_; }
  void setRecordId(const std::string& id) { recordId_ = id; }
  bool isFromPrizeVC() const { return isFromPrizeVC_; }
  // Decides whether recordId_ goes out with the order; without it an empty string is sent.
  void setIsFromPrizeVC(bool prize) { isFromPrizeVC_ = prize; }

  const std::optional<std::string>& addressId() const { return addressId_; }
  std::shared_ptr<ZVConfirmModel> dataModel() const { return dataModel_; }
  std::shared_ptr<ZVAddressModel> previewAddress() const { return previewAddress_; }
  std::shared_ptr<ZVProductModel> previewProduct() const { return previewProduct_; }
  const std::vector<std::shared_ptr<ZVAddressModel>>& addressListArray() const { return addressListArray_; }
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  std::shared_ptr<UITextView> remarkTextView() const { return remarkTextView_; }
  std::shared_ptr<UIButton> confirmExchangBtn() const { return confirmExchangBtn_; }
  std::shared_ptr<UIView> bottomView() const { return bottomView_; }
  std::shared_ptr<UIView> bGView() const { return bGView_; }
  // The remark typed, without the placeholder.
  std::string remarkText() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void initFooterView();
  void checkAddress();
  void requestConfirmOrderDataWithAddressId(const std::optional<std::string>& addressId,
                                            const std::optional<std::string>& productId);
  void addressListVCAction();
  void editAddressAction();
  void confirmExchangBtnAction();
  void showSuccessView();
  void sureBtnClick();
  void removeBGView();
  void hideKeyBoard();
  void ZVRegisterTapAction();
  void keyboardWasShown(const NSNotification& notification);
  void keyboardWillBeHidden(const NSNotification& notification);

  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  void textViewDidBeginEditing(UITextView* textView) override;
  void textViewDidEndEditing(UITextView* textView) override;

  // Height of the bar with the confirm button; the table's height of H - 124 counts on this 60
  // plus the 64 above.
  static constexpr CGFloat kBottomHeight = 60;

 private:
  void setConfirmUsable(bool usable);
  // Needs remarkTextView_, and sets showingPlaceholder_ along with the text.
  void showRemarkPlaceholder(bool show);
  std::shared_ptr<ZVConfirmOrderVC> me();

  int recordType_ = 0;
  std::optional<std::string> productId_;
  std::string recordId_;
  bool isFromPrizeVC_ = false;
  // Unset until an address list has answered, empty when the rider has no address, otherwise the
  // id to deliver to. The rows, the taps and the confirm button depend on which of the three it
  // is.
  std::optional<std::string> addressId_;
  std::shared_ptr<ZVConfirmModel> dataModel_;
  // Filled with the product by the latest preview reply; null before that, and cleared again when
  // the list reply says there is no address.
  std::shared_ptr<ZVAddressModel> previewAddress_;
  std::shared_ptr<ZVProductModel> previewProduct_;
  std::vector<std::shared_ptr<ZVAddressModel>> addressListArray_;
  std::shared_ptr<UITableView> tableView_;
  std::shared_ptr<UIView> footerView_;
  std::shared_ptr<UITextView> remarkTextView_;
  std::shared_ptr<UIView> bottomView_;
  std::shared_ptr<UIButton> confirmExchangBtn_;
  std::shared_ptr<UIView> bGView_;
  // Each preview asked has a number; an older reply than the last is dropped.
  int64_t previewsAsked_ = 0;
  // True from sending until a failure, and for good after a success, which keeps the order from
  // going twice.
  bool submitting_ = false;
  // Tells the hint from typed text, since both sit in the same box.
  bool showingPlaceholder_ = true;
  // Keeps a repeated viewWillAppear from registering the keyboard blocks twice.
  bool observingKeyboard_ = false;
};
