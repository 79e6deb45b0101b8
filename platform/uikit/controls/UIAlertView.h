#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

class UIAlertView;
class UITextField;
namespace zv::detail {
class SheetButton;
class TextBox;
}  // namespace zv::detail

enum class UIAlertViewStyle : int64_t { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };
inline constexpr UIAlertViewStyle UIAlertViewStyleDefault = UIAlertViewStyle::Default;
inline constexpr UIAlertViewStyle UIAlertViewStyleSecureTextInput = UIAlertViewStyle::SecureTextInput;
inline constexpr UIAlertViewStyle UIAlertViewStylePlainTextInput = UIAlertViewStyle::PlainTextInput;
inline constexpr UIAlertViewStyle UIAlertViewStyleLoginAndPasswordInput = UIAlertViewStyle::LoginAndPasswordInput;

// What the alert tells its delegate. Every method is optional.
class UIAlertViewDelegate {
 public:
  virtual ~UIAlertViewDelegate() = default;
  // A button was tapped (never for a dismissal made in code).
  virtual void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) {
    (void)alertView, (void)buttonIndex;
  }
  virtual void willPresentAlertView(UIAlertView* alertView) { (void)alertView; }
  virtual void didPresentAlertView(UIAlertView* alertView) { (void)alertView; }
  virtual void alertViewWillDismissWithButtonIndex(UIAlertView* alertView, int64_t buttonIndex) {
    (void)alertView, (void)buttonIndex;
  }
  virtual void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int64_t buttonIndex) {
    (void)alertView, (void)buttonIndex;
  }
  virtual bool alertViewShouldEnableFirstOtherButton(UIAlertView* alertView) {
    (void)alertView;
    return true;
  }
};

// The system alert: a title, a message, up to two text fields and a column
// (or, for two, a row) of buttons over the dimmed key window.
//
// Button indexes: the cancel button, when it has a title, is 0; the other
// buttons follow in the order given, then those added later. Without a cancel
// button the first other button is 0.
//
// A shown alert is kept alive by the platform until it is dismissed, so the
// caller needs no reference.
class UIAlertView : public UIView {
 public:
  UIAlertView(const std::string& title, const std::string& message,
              const std::shared_ptr<UIAlertViewDelegate>& delegate, const std::string& cancelButtonTitle,
              const std::vector<std::string>& otherButtonTitles = {});
  UIAlertView();
  ~UIAlertView() override;

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  const std::string& message() const { return message_; }
  void setMessage(const std::string& message);
  std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& delegate) { delegate_ = delegate; }
  UIAlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(UIAlertViewStyle style);

  int64_t addButtonWithTitle(const std::string& title);
  std::string buttonTitleAtIndex(int64_t buttonIndex) const;
  int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
  int64_t cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int64_t index);
  int64_t firstOtherButtonIndex() const;

  // The alert's text fields: 0 for the plain and secure styles, 0 (login) and
  // 1 (password) for the login style; null for any other index.
  std::shared_ptr<UITextField> textFieldAtIndex(int64_t textFieldIndex);

  bool isVisible() const { return visible_; }
  void show();
  // Dismisses as if the button had been tapped, without telling the delegate
  // of a click: only the will/did dismiss calls come.
  void dismissWithClickedButtonIndex(int64_t buttonIndex, bool animated);

  // What the alert is showing, for tests and the host.
  std::shared_ptr<UIView> panel() const { return panel_; }
  // Taps the button as a finger would (for scripted use).
  void tapButtonAtIndex(int64_t buttonIndex);

  // Alerts on screen now, oldest first.
  static std::vector<std::shared_ptr<UIAlertView>> visibleAlerts();

  void layoutSubviews() override;

  static constexpr NSTimeInterval kFadeDuration = 0.2;

 private:
  void buttonTapped(int64_t index);
  void finishDismiss(int64_t index);
  void rebuild();
  void makeFields();
  void stopFollowingKeyboard();

  std::string title_;
  std::string message_;
  std::weak_ptr<UIAlertViewDelegate> delegate_;
  UIAlertViewStyle style_ = UIAlertViewStyle::Default;
  std::vector<std::string> buttons_;
  int64_t cancelIndex_ = -1;
  std::vector<std::shared_ptr<UITextField>> fields_;
  bool visible_ = false;
  bool dismissing_ = false;
  std::shared_ptr<UIView> panel_;
  std::shared_ptr<zv::detail::TextBox> titleBox_;
  std::shared_ptr<zv::detail::TextBox> messageBox_;
  std::vector<std::shared_ptr<zv::detail::SheetButton>> buttonViews_;
};
