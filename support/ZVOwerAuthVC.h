#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITextField.h"

class NSNotification;
class UIButton;
class UILabel;
class UIScrollView;
class ZVHttpRequest;

// Owner certification: the rider sends a vehicle's serial with a phone
// number and an e-mail address, earns points for it, and sees the vehicles
// certified to the account; a listed vehicle's row opens the release of its
// certification (the typed form of the release kind, with its serial).
class ZVOwerAuthVC : public ZVSecondLevelBaseVC,
                     public UITextFieldDelegate,
                     public UITableViewDataSource,
                     public UITableViewDelegate {
 public:
  static constexpr CGFloat kRowHeight = 50;
  // After a certification, the pause before the list comes again.
  static constexpr double kRefetchDelay = 1.5;

  ~ZVOwerAuthVC() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Asks for the list of the account's certified vehicles.
  void requestData();
  // Sends the certification of the three fields.
  void buttonAction(const std::shared_ptr<UIButton>& sender);
  void hideKeyBoard();
  void ZVRegisterTapAction() { hideKeyBoard(); }

  // UITextFieldDelegate: a cleared field dims the send button; it is usable
  // again once all three hold text and the serial is not one listed.
  bool textFieldShouldClear(UITextField* textField) override;
  bool textField(UITextField* textField, NSRange shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  bool textFieldShouldReturn(UITextField* textField) override;

  // The table of certified vehicles.
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  std::shared_ptr<UITextField> snFild() const { return snFild_; }
  std::shared_ptr<UITextField> phoneFild() const { return phoneFild_; }
  std::shared_ptr<UITextField> emailFild() const { return emailFild_; }
  std::shared_ptr<UIButton> regBtn() const { return regBtn_; }
  std::shared_ptr<UILabel> labIntro() const { return labIntro_; }
  std::shared_ptr<UILabel> noAuthenticationWarning() const { return noAuthenticationWarning_; }
  std::shared_ptr<UITableView> machineTable() const { return machineTable_; }
  const nlohmann::json& dataArr() const { return dataArr_; }

 private:
  void buildForm();
  std::shared_ptr<UITextField> txtField(CGRect frame, const std::string& placeholder);
  void listArrived(const nlohmann::json& reply);
  bool serialIsListed(const std::string& serial) const;
  void updateSendButton(const std::string& serial, bool filled);

  std::shared_ptr<ZVHttpRequest> httpRequest_;
  std::shared_ptr<UIScrollView> scroll_;
  std::shared_ptr<UITextField> snFild_, phoneFild_, emailFild_;
  std::shared_ptr<UIButton> regBtn_;
  std::shared_ptr<UILabel> labTip_, labIntro_, noAuthenticationWarning_;
  std::shared_ptr<UITableView> machineTable_;
  nlohmann::json dataArr_ = nlohmann::json::array();
  bool cleared_ = false;
};
