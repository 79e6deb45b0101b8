#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "account/ZVBlackItem.h"
#include "app/ZVSecondLevelBaseVC.h"
#include "platform/foundation/NSData.h"
#include "platform/uikit/controls/UITextField.h"
#include "platform/uikit/controls/UITextView.h"

class NSNotification;
class NSTimer;
class UIButton;
class UILabel;
class UIScrollView;
class ZVHttpRequest;

// One pushed screen serving six small forms, picked by the type given at
// creation (docs/architecture.md, "Typed forms"):
//   1 phone-number login with a code by text message,
//   2 account retrieval (a code, then the reset screen),
//   3 password change (opened from the profile),
//   4 release of an owner certification (strSN: the vehicle),
//   5 the vehicle's Bluetooth pairing code (the dashboard's prompt, the
//     other-settings page),
//   6 reading and uploading the vehicle's black box (the other-settings page).
// Each kind builds its fields in `scroll` on first access and talks to the
// server through the screen's one request object (kind 5 to the vehicle).
class ZVTextFieldCollectionVC : public ZVSecondLevelBaseVC, public UITextFieldDelegate, public UITextViewDelegate {
 public:
  static constexpr int64_t kTypePhoneLogin = 1;
  static constexpr int64_t kTypeFindPassword = 2;
  static constexpr int64_t kTypeModifyPassword = 3;
  static constexpr int64_t kTypeDeauthentication = 4;
  static constexpr int64_t kTypeBlePairCode = 5;
  static constexpr int64_t kTypeBlackBox = 6;
  // Seconds before another code may be asked for.
  static constexpr int64_t kCodeCountdown = 60;
  // The pause before a form that has done its work goes (password changed,
  // certification released).
  static constexpr double kLeaveDelay = 1.0;

  explicit ZVTextFieldCollectionVC(int64_t type);
  ~ZVTextFieldCollectionVC() override;
  static std::shared_ptr<ZVTextFieldCollectionVC> initWithType(int64_t type);

  int64_t type() const { return type_; }
  // The form's container, built for the kind on first access; the openers
  // set nil right after creation.
  std::shared_ptr<UIScrollView> scroll();
  void setScroll(const std::shared_ptr<UIScrollView>& scroll) { scroll_ = scroll; }
  const std::string& strSN() const { return strSN_; }
  void setStrSN(const std::string& serial) { strSN_ = serial; }
  const std::string& strUrl() const { return strUrl_; }
  void setStrUrl(const std::string& url) { strUrl_ = url; }
  std::shared_ptr<ZVHttpRequest> httpRequest() const { return httpRequest_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void keyboardShow(const NSNotification& notification);
  void keyboardHidden(const NSNotification& notification);
  void hideKeyBoard();
  void ZVRegisterTapAction() { hideKeyBoard(); }
  // Submit and code buttons of every kind.
  void buttonAction(const std::shared_ptr<UIButton>& sender);
  // Back to the profile screen on the stack; nothing when there is none.
  void disVC();
  void timerAction();
  void stopTimer();

  // UITextFieldDelegate: a cleared field dims the submit button until the
  // form's fields all hold text again.
  bool textFieldShouldClear(UITextField* textField) override;
  bool textField(UITextField* textField, NSRange shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  bool textFieldShouldReturn(UITextField* textField) override;
  // UITextViewDelegate: the black box's problem text shows its hint while empty.
  void textViewDidBeginEditing(UITextView* textView) override;
  void textViewDidEndEditing(UITextView* textView) override;
  void textViewDidChange(UITextView* textView) override;

  // The fields (null where the kind has none).
  std::shared_ptr<UITextField> phoneFild() const { return phoneFild_; }
  std::shared_ptr<UITextField> passwordFild() const { return passwordFild_; }
  std::shared_ptr<UITextField> modifyPassWordOriginal() const { return modifyPassWordOriginal_; }
  std::shared_ptr<UITextField> modifyPassWordNew() const { return modifyPassWordNew_; }
  std::shared_ptr<UITextField> modifyPassWordConfirm() const { return modifyPassWordConfirm_; }
  std::shared_ptr<UIButton> btnCode() const { return btnCode_; }
  std::shared_ptr<UIButton> login() const { return login_; }
  std::shared_ptr<UIButton> btnSave() const { return btnSave_; }
  std::shared_ptr<UILabel> lab() const { return lab_; }
  std::shared_ptr<NSTimer> timer() const { return timer_; }
  int64_t timerSecond() const { return timerSecond_; }
  // Kind 5: the code field and its OK button.
  std::shared_ptr<UITextField> codeField() const { return codeField_; }
  std::shared_ptr<UIButton> sureButton() const { return sureButton_; }
  // Kind 6: the result area, the file name, the problem text and the start button.
  std::shared_ptr<UIView> resultView() const { return view_; }
  std::shared_ptr<UILabel> labName() const { return labName_; }
  std::shared_ptr<UITextView> tvRecv() const { return tvRecv_; }
  std::shared_ptr<UIButton> btn() const { return btn_; }

  // Kind 5: checks the typed code and writes it to the vehicle.
  void sureAction();
  // Six digits, as the pairing prompt asks for.
  static bool isValidPairCode(const std::string& code);

  // Kind 6 (ZVTextFieldCollectionVC+BlackBox.cpp).
  // The rider confirmed the read: lock (unless locked), then read.
  void confirmBlackBoxRead();
  // Reads every board of the line on a global queue, then offers the unlock.
  void ZVReadBlackBoxInfor();
  // Reads one board's log; false after a time-out or a board error (told).
  bool isReadBlackBox(unsigned char board);
  void showCSV();
  void makeCSV();
  std::vector<ZVBlackItem> arrDateSource() const;
  const std::string& strName() const { return strName_; }
  const std::string& filePath() const { return filePath_; }
  // Whether a black-box read runs now (one at a time: the store is shared).
  static bool isReadingBlackBox();

  // The answer text after a code was sent: where it went, masked.
  static std::string codeAnswerText(const std::string& email, const std::string& tel);
  static std::string maskedEmail(const std::string& email);
  static std::string maskedPhone(const std::string& tel);

 private:
  std::shared_ptr<UITextField> txtField(CGRect frame, const std::string& placeholder, bool secure);
  std::shared_ptr<UIButton> submitButton(CGRect frame, const std::string& title, int64_t tag);
  void ZVView();
  void buildCodeForm();
  void buildPasswordForm();
  void buildPairCodeForm();
  void buildBlackBoxForm();
  std::vector<std::shared_ptr<UITextField>> formFields() const;
  std::shared_ptr<UIButton> submit() const;
  void setSubmitUsable(bool usable);

  void requestCode();
  void submitCode();
  void submitPassword();
  void startCountdown();
  void showCodeAnswer(const nlohmann::json& where);
  void leaveLater();
  void pairCodeWritten(bool confirmed);
  void uploadBlackBox();
  void blackBoxAlert(const std::string& message);
  void offerUnlock();

  int64_t type_;
  std::string strSN_;
  std::string strUrl_;
  std::shared_ptr<ZVHttpRequest> httpRequest_;
  std::shared_ptr<UIScrollView> scroll_;
  bool built_ = false;
  bool observingKeyboard_ = false;

  std::shared_ptr<UITextField> phoneFild_, passwordFild_;
  std::shared_ptr<UITextField> modifyPassWordOriginal_, modifyPassWordNew_, modifyPassWordConfirm_;
  std::shared_ptr<UIButton> btnCode_, login_, btnSave_, btn_;
  std::shared_ptr<UILabel> lab_;
  std::shared_ptr<NSTimer> timer_;
  int64_t timerSecond_ = 0;

  // Kind 5.
  bool writing_ = false;
  std::shared_ptr<UITextField> codeField_;
  std::shared_ptr<UILabel> hintLabel_;
  std::shared_ptr<UIButton> sureButton_;

  // Kind 6. The records are appended by the reading thread and read once it
  // has returned; the lock keeps a look from the main thread whole.
  std::shared_ptr<UIView> view_;
  std::shared_ptr<UILabel> labName_;
  std::shared_ptr<UITextView> tvRecv_;
  std::shared_ptr<UILabel> question_;
  std::string serial_;
  mutable std::mutex recordsMutex_;
  std::vector<ZVBlackItem> records_;
  std::atomic<int> mAddr_{0};
  std::string strName_;
  std::string filePath_;
  NSData datafile_;
};
