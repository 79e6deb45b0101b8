#pragma once

#include <memory>
#include <string>

#include "platform/uikit/controls/UITextView.h"

class UIButton;
class UILabel;
class ZVInputView;

class ZVInputViewDelegate {
 public:
  virtual ~ZVInputViewDelegate() = default;
  // The text area's new height (34 for one line).
  virtual void ZVInputViewHeightChanged(ZVInputView* inputView, double heightChanged) = 0;
  virtual void ZVInputViewSendContent(ZVInputView* inputView, const std::string& sendContent) = 0;
};

// The comment bar: a text area that grows with its text up to four lines, a
// placeholder, and a send button (return sends too). Empty text sends nothing.
class ZVInputView : public UIView, public UITextViewDelegate {
 public:
  static std::shared_ptr<ZVInputView> initWithFrame(CGRect frame);
  explicit ZVInputView(CGRect frame);

  std::shared_ptr<ZVInputViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ZVInputViewDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<UITextView> textView() const { return textView_; }
  std::shared_ptr<UIButton> sendButton() const { return sendButton_; }

  void setPlaceholder(const std::string& placeholder);
  std::string placeholder() const;
  void resetTextView();
  void becomeFirstResponderAction();
  void resignFirstResponderAction();
  void sendAction();

  static constexpr double kLineHeight = 34;
  static constexpr double kMaxHeight = 90;

  bool textView(UITextView* textView, NSRange shouldChangeTextInRange, const std::string& replacementText) override;
  void textViewDidChange(UITextView* textView) override;
  void layoutSubviews() override;

 private:
  void build();
  void textChanged();

  std::weak_ptr<ZVInputViewDelegate> delegate_;
  std::shared_ptr<UITextView> textView_;
  std::shared_ptr<UILabel> placeholder_;
  std::shared_ptr<UIButton> sendButton_;
  double textHeight_ = kLineHeight;
};
