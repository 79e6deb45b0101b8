#pragma once

#include <memory>
#include <string>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITextField.h"

class NSNotification;
class UIButton;
class UIScrollView;

// The last step of account retrieval: the retrieval form hands over the
// account name and the code the server confirmed; the rider types the new
// password twice. Done, or back, it returns straight to the login screen at
// the root, skipping the retrieval form.
class ZVRestPwdVC : public ZVSecondLevelBaseVC, public UITextFieldDelegate {
 public:
  // The pause between the success notice and the return to the login screen.
  static constexpr double kReturnDelay = 1.0;

  ~ZVRestPwdVC() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Pops to the root screen (the login screen).
  void goBackAction() override;

  const std::string& strName() const { return strName_; }
  void setStrName(const std::string& name) { strName_ = name; }
  const std::string& strCode() const { return strCode_; }
  void setStrCode(const std::string& code) { strCode_ = code; }

  std::shared_ptr<UIScrollView> scroll();
  void keyboardShow(const NSNotification& notification);
  void keyboardHidden(const NSNotification& notification);
  void hideKeyBoard();
  void ZVRegisterTapAction() { hideKeyBoard(); }
  void buttonAction(const std::shared_ptr<UIButton>& sender);

  bool textFieldShouldClear(UITextField* textField) override;
  bool textField(UITextField* textField, NSRange shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  bool textFieldShouldReturn(UITextField* textField) override;

  std::shared_ptr<UITextField> passwordFild() const { return passwordFild_; }
  std::shared_ptr<UITextField> passwordTFild() const { return passwordTFild_; }
  std::shared_ptr<UIButton> login() const { return login_; }

 private:
  std::shared_ptr<UITextField> txtField(CGRect frame, const std::string& placeholder, bool secure);

  std::string strName_, strCode_;
  std::shared_ptr<UIScrollView> scroll_;
  std::shared_ptr<UITextField> passwordFild_, passwordTFild_;
  std::shared_ptr<UIButton> login_;
};
