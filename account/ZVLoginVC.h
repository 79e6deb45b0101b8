#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ZVBaseVC.h"
#include "platform/uikit/controls/UITextField.h"

class NSNotification;
class UIButton;
class UILabel;
class UIScrollView;
class ZVVarnet;

// The screen a rider sees while no account is signed in: account name and
// password, the outside services (WeChat, QQ, Facebook, the Varnet account),
// and the ways to registration, phone-code login and account retrieval.
// Every successful sign-in refreshes the stored location and makes a new
// vehicle search screen the root (loginSuccess).
class ZVLoginVC : public ZVBaseVC, public UITextFieldDelegate {
 public:
  // The outside-service buttons' platforms: the share kit's WeChat (997), QQ
  // (998) and Facebook (10); the partner's account has no share-kit number
  // and goes by its login type.
  static constexpr uint64_t kPlatformWechat = 997;
  static constexpr uint64_t kPlatformQQ = 998;
  static constexpr uint64_t kPlatformFacebook = 10;
  static constexpr uint64_t kPlatformVarnet = 1006;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // No user centre or settings while nobody is signed in.
  void navigationCtro() override {}

  // The ends every sign-in road shares: the stored location is refreshed and
  // a new vehicle search screen becomes the root, releasing this stack.
  static void loginSuccess();

  void hideKeyBoard();
  void ZVRegisterTapAction() { hideKeyBoard(); }
  void buttonAction(const std::shared_ptr<UIButton>& sender);
  void thirdLogin(uint64_t platform);
  std::shared_ptr<UITextField> txtField(CGRect frame, const std::string& placeholder, bool secure);
  std::shared_ptr<UIScrollView> scroll();
  std::shared_ptr<ZVVarnet> varnet();

  void keyboardShow(const NSNotification& notification);
  void keyboardHidden(const NSNotification& notification);

  // UITextFieldDelegate. Sign-in is usable only while both fields hold text.
  bool textFieldShouldClear(UITextField* textField) override;
  bool textField(UITextField* textField, NSRange shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  bool textFieldShouldReturn(UITextField* textField) override;

  std::shared_ptr<UIButton> login() const { return login_; }
  std::shared_ptr<UIButton> Register() const { return Register_; }
  std::shared_ptr<UIButton> findPwd() const { return findPwd_; }
  std::shared_ptr<UIButton> fastLogin() const { return fastLogin_; }
  std::shared_ptr<UIButton> VNLogin() const { return VNLogin_; }
  std::shared_ptr<UIButton> QQLogin() const { return QQLogin_; }
  std::shared_ptr<UIButton> WXLogin() const { return WXLogin_; }
  std::shared_ptr<UIButton> fbLogin() const { return fbLogin_; }
  std::shared_ptr<UIButton> btnShowPwd() const { return btnShowPwd_; }
  std::shared_ptr<UILabel> logintitle() const { return logintitle_; }
  std::shared_ptr<UITextField> userNameFild() const { return userNameFild_; }
  std::shared_ptr<UITextField> passwordFild() const { return passwordFild_; }
  std::shared_ptr<UIView> bottomView() const { return bottomView_; }
  const std::vector<std::string>& permissions() const { return permissions_; }

 private:
  void buildForm();
  void addOutsideServices(CGFloat top, CGFloat width);
  std::shared_ptr<UIButton> linkButton(CGRect frame, const std::string& title, int64_t tag);
  void setLoginUsable(bool usable);
  void accountLogin();
  void varnetLogin();
  void togglePassword();
  void addKeyboardObservers();
  void removeKeyboardObservers();

  std::shared_ptr<UIButton> login_, Register_, findPwd_, fastLogin_, VNLogin_, QQLogin_, WXLogin_, fbLogin_, btnShowPwd_;
  std::shared_ptr<UILabel> logintitle_;
  std::shared_ptr<UIScrollView> scroll_;
  std::shared_ptr<UITextField> userNameFild_, passwordFild_;
  std::shared_ptr<UIView> bottomView_;
  std::vector<std::string> permissions_;
  // An outside service's credential, user id and reply, as the kits hand them.
  std::string token_, openId_;
  nlohmann::json wxdic_;
  std::shared_ptr<ZVVarnet> varnet_;
  bool observingKeyboard_ = false;
};
