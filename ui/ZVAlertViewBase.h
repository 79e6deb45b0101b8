#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;

// A plain system-style alert: title, message, a cancel button (index 0) and
// other buttons after it. It shows itself over the key window and stays alive
// while shown (the platform keeps shown alerts); a tapped button reports its
// index to clickedButtonAtIndex and closes the alert, a programmatic dismissal
// closes it without that report.
class ZVAlertViewBase : public UIView {
 public:
  ZVAlertViewBase(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
                  const std::vector<std::string>& otherButtonTitles);
  ~ZVAlertViewBase() override;

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  int64_t numberOfButtons() const { return static_cast<int64_t>(buttonTitles_.size()); }
  // -1 without a cancel button.
  int64_t cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
  std::string buttonTitleAtIndex(int64_t index) const;
  bool isVisible() const { return visible_; }

  void show();
  void dismissWithClickedButtonIndex(int64_t index, bool animated);
  // What a tap on the button does (the host's and the tests' way to tap).
  void tapButtonAtIndex(int64_t index);

  // The alerts on screen now, oldest first.
  static std::vector<std::shared_ptr<ZVAlertViewBase>> visibleAlerts();

 protected:
  virtual void clickedButtonAtIndex(int64_t index) { (void)index; }
  virtual void didDismissWithButtonIndex(int64_t index) { (void)index; }

 private:
  void build();
  std::string title_;
  std::string message_;
  std::vector<std::string> buttonTitles_;
  bool hasCancel_ = false;
  bool visible_ = false;
  std::shared_ptr<UIView> dim_;
};
