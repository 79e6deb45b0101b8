#pragma once

#include <memory>
#include <string>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITextField.h"

class NSNotification;
class UIButton;
class UIScrollView;

// Registration: a user name, an e-mail address and a password typed twice.
// A registration the server takes signs the rider in at once and makes a new
// vehicle search screen the root; a refused one says why and keeps the fields.
class ZVRegisterUserVC : public ZVSecondLevelBaseVC, public UITextFieldDelegate {
 public:
  ~ZVRegisterUserVC() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::shared_ptr<UIScrollView> scroll();
  void keyboardShow(const NSNotification& notification);
  void keyboardHidden(const NSNotification& notification);
  void hideKeyBoard();
  void ZVRegisterTapAction() { hideKeyBoard(); }
  void buttonAction(const std::shared_ptr<UIButton>& sender);

  // UITextFieldDelegate: the submit button is usable while all four fields
  // hold text.
  bool textFieldShouldClear(UITextField* textField) override;
  bool textField(UITextField* textField, NSRange shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  bool textFieldShouldReturn(UITextField* textField) override;

  std::shared_ptr<UITextField> userNameFild() const { return userNameFild_; }
  std::shared_ptr<UITextField> emailFiled() const { return emailFiled_; }
  std::shared_ptr<UITextField> passwordFild() const { return passwordFild_; }
  std::shared_ptr<UITextField> passwordFild2() const { return passwordFild2_; }
  std::shared_ptr<UIButton> login() const { return login_; }

 private:
  std::shared_ptr<UITextField> txtField(CGRect frame, const std::string& placeholder, bool secure);

  std::shared_ptr<UIScrollView> scroll_;
  std::shared_ptr<UITextField> userNameFild_, emailFiled_, passwordFild_, passwordFild2_;
  std::shared_ptr<UIButton> login_;
  std::shared_ptr<UIView> backgroudView_;
};
