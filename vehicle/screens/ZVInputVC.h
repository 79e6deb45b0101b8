#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/ZVSecondLevelBaseVC.h"
#include "common/InputViewControllerDelegate.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/controls/UITextField.h"

class UIBarButtonItem;
class UIButton;
class UILabel;
class UIScrollView;
class ZVUIAlertView;
struct NSNotification;

// A one-field form for one value: the vehicle's Bluetooth name, the pairing
// code, the sound code, an e-mail address, or a button that starts the
// mileage synchronisation. Save checks the text for its kind and hands it to
// the delegate (not retained), or stores the e-mail address and reports it
// through the block; a text that fails its check is not handed on, the form
// says why and stays open. Save works once.
class ZVInputVC : public ZVSecondLevelBaseVC,
                  public ZVInputKind,
                  public UITextFieldDelegate,
                  public UIGestureRecognizerDelegate {
 public:
  using Block = std::function<void(const std::string& text, bool done)>;

  static std::shared_ptr<ZVInputVC> initWithType(uint64_t type,
                                                 const std::shared_ptr<InputViewControllerDelegate>& delegate);
  ZVInputVC(uint64_t type, const std::shared_ptr<InputViewControllerDelegate>& delegate);  // use initWithType
  ~ZVInputVC() override;

  // Made on first use: the form's frame below the bar.
  std::shared_ptr<UIScrollView> scroll();
  std::shared_ptr<UIBarButtonItem> saveItem() const { return saveItem_; }
  const Block& block() const { return block_; }
  void setBlock(Block block) { block_ = std::move(block); }
  std::shared_ptr<InputViewControllerDelegate> delegate() const { return delegate_.lock(); }
  std::shared_ptr<UITextField> textField() const { return textField_; }
  uint64_t type() const { return type_; }
  std::shared_ptr<UIButton> btnSynMileage() const { return btnSynMileage_; }
  std::shared_ptr<UIButton> btnSave() const { return btnSave_; }
  std::shared_ptr<ZVUIAlertView> alertView() const { return alertView_; }
  std::shared_ptr<UILabel> tipLabel() const { return tipLabel_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void zvType();
  void zvItem();
  std::shared_ptr<UITextField> txtField(CGRect frame, const void* object, bool secure);
  void saveClicked();
  void SynMileAction();
  void keyboardShow(const NSNotification& notification);
  void keyboardHidden(const NSNotification& notification);
  void hideKeyBoard();
  void ZVRegisterTapAction();
  void ZVAlertShow(const std::string& message);

  // UITextFieldDelegate: keeps out what the kind can never take.
  bool textField(UITextField* textField, NSRange shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  bool textFieldShouldReturn(UITextField* textField) override;
  // UIGestureRecognizerDelegate: the form's tap leaves buttons and the field alone.
  bool gestureRecognizer(UIGestureRecognizer* recognizer, const std::shared_ptr<UITouch>& shouldReceiveTouch) override;

  // The checks of the kinds.
  static bool isSoundAttitude(const std::string& text);
  static bool isAuthenticationcodes(const std::string& text);
  static bool isBLEName(const std::string& text);
  // Why the text fails its kind's check; empty when it passes.
  static std::string rejection(uint64_t type, const std::string& text);

  // A Bluetooth name goes to the vehicle in one 20-byte write.
  static constexpr size_t kMaxBLENameLength = 20;
  static constexpr size_t kMaxEmailLength = 64;
  static constexpr NSTimeInterval kEmailPopDelay = 1.0;
  static constexpr CGFloat kBarHeight = 64;

 private:
  size_t maxLength() const;
  // The bar's title of a kind when the opener gives none.
  static const char* kindTitleKey(uint64_t type);
  void hand(const std::string& text);

  uint64_t type_;
  std::weak_ptr<InputViewControllerDelegate> delegate_;
  Block block_;
  std::shared_ptr<UIScrollView> scroll_;
  std::shared_ptr<UIBarButtonItem> saveItem_;
  std::shared_ptr<UITextField> textField_;
  std::shared_ptr<UIButton> btnSynMileage_;
  std::shared_ptr<UIButton> btnSave_;
  std::shared_ptr<UILabel> tipLabel_;
  std::shared_ptr<ZVUIAlertView> alertView_;
  std::shared_ptr<UITapGestureRecognizer> tap_;
  bool saved_ = false;
};
