#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ZVSecondLevelBaseVC.h"

class UIButton;
class UILabel;
class UIScrollView;
class UITextField;

// The multi-purpose form screen, one kind per type. Type 5 changes the
// connected vehicle's Bluetooth pairing code: the new code counts only once
// the vehicle reads it back; then the remembered vehicle and its stored code
// are forgotten (the next connection asks for the new one) and the stack goes
// back to its root. The account's other kinds come with the account screens.
class ZVTextFieldCollectionVC : public ZVSecondLevelBaseVC {
 public:
  static constexpr int64_t kTypeBlePairCode = 5;

  explicit ZVTextFieldCollectionVC(int64_t type);
  static std::shared_ptr<ZVTextFieldCollectionVC> initWithType(int64_t type);

  int64_t type() const { return type_; }
  // The scroll view the fields sit in; nil puts them straight on the view.
  std::shared_ptr<UIScrollView> scroll() const { return scroll_; }
  void setScroll(const std::shared_ptr<UIScrollView>& scroll) { scroll_ = scroll; }

  std::shared_ptr<UITextField> codeField() const { return codeField_; }
  std::shared_ptr<UIButton> sureButton() const { return sureButton_; }

  void viewDidLoad() override;

  // Save: checks the typed code and writes it to the vehicle.
  void sureAction();
  // Six digits, as the pairing prompt asks for.
  static bool isValidPairCode(const std::string& code);

 private:
  void buildPairCodeForm();
  void pairCodeWritten(bool confirmed);

  int64_t type_;
  bool writing_ = false;
  std::shared_ptr<UIScrollView> scroll_;
  std::shared_ptr<UITextField> codeField_;
  std::shared_ptr<UILabel> hintLabel_;
  std::shared_ptr<UIButton> sureButton_;
};
