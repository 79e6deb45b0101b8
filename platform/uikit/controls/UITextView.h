/*
 * Declares the text view, the delegate it consults and the notifications it posts. The view itself
 * stores style, insets and switches, while text, caret, keyboard type and editing state live in
 * the private Editor, so those accessors forward to it. A delegate also receives the scroll
 * callbacks, because its interface extends the scroll view's.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSString.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UIScrollView.h"

class UITextView;
namespace zv::detail {
// A forward declaration is enough for the shared_ptr member below; the implementation includes the
// full type.
class TextBox;
}

// Being inline, these strings are one object across all sources that include the header. The
// notifications carry the text view as their object.
inline const std::string UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline const std::string UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline const std::string UITextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

// What a text view asks and tells its delegate. Every method is optional.
class UITextViewDelegate : public UIScrollViewDelegate {
 public:
  // The defaults of the asking methods return true, so a delegate that overrides nothing allows
  // everything, just like having no delegate.
  virtual bool textViewShouldBeginEditing(UITextView* textView) { return (void)textView, true; }
  virtual void textViewDidBeginEditing(UITextView* textView) { (void)textView; }
  virtual bool textViewShouldEndEditing(UITextView* textView) { return (void)textView, true; }
  virtual void textViewDidEndEditing(UITextView* textView) { (void)textView; }
  // Asked before every typed, pasted or deleted text (return types "\n").
  virtual bool textView(UITextView* textView, NSRange shouldChangeTextInRange, const std::string& replacementText) {
    (void)textView, (void)shouldChangeTextInRange, (void)replacementText;
    return true;
  }
  virtual void textViewDidChange(UITextView* textView) { (void)textView; }
  // Sent by setSelectedRange after the caret has been handed to the editor.
  virtual void textViewDidChangeSelection(UITextView* textView) { (void)textView; }
};

// Several lines of editable text that scroll when they outgrow the view.
// Tapping it (when editable) brings up the keyboard; return types a new line.
class UITextView : public UIScrollView {
 public:
  UITextView();
  explicit UITextView(CGRect frame);
  // Defined in the implementation file, because destroying the unique_ptr needs the complete
  // Editor type.
  ~UITextView() override;

  const std::string& text() const;
  void setText(const std::string& text);
  std::shared_ptr<UIFont> font() const { return font_; }
  void setFont(const std::shared_ptr<UIFont>& font);
  std::shared_ptr<UIColor> textColor() const { return textColor_; }
  void setTextColor(const std::shared_ptr<UIColor>& color);
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  bool isEditable() const { return editable_; }
  void setEditable(bool on);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool on) { selectable_ = on; }
  UIKeyboardType keyboardType() const;
  void setKeyboardType(UIKeyboardType type);
  UIReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
  UIEdgeInsets textContainerInset() const { return textInset_; }
  void setTextContainerInset(UIEdgeInsets insets);
  // The caret: an empty range in UTF-16 units.
  NSRange selectedRange() const;
  void setSelectedRange(NSRange range);
  // Null once the delegate has been destroyed, so callers must test the result before using it.
  std::shared_ptr<UITextViewDelegate> delegate() const { return textDelegate_.lock(); }
  void setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate);
  bool isEditing() const;

  void insertText(const std::string& text);
  void deleteBackward();

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool canResignFirstResponder() const override;
  bool resignFirstResponder() override;
  bool pressesBegan(const UIKeyPress& press) override;
  void didMoveToWindow() override;
  void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
  void layoutSubviews() override;
  CGSize sizeThatFits(CGSize size) const override;

 private:
  // Has to follow a change to the font, colour, alignment or insets; otherwise the box keeps
  // showing the old values until something else refreshes it.
  void refresh();

  std::shared_ptr<UIFont> font_;
  std::shared_ptr<UIColor> textColor_;
  NSTextAlignment alignment_ = NSTextAlignment::Left;
  bool editable_ = true;
  bool selectable_ = true;
  UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
  // Top, left, bottom, right: 8 points above and below the text, none at the sides, where the
  // implementation adds its own line padding.
  UIEdgeInsets textInset_{8, 0, 8, 0};
  // Weak, so a delegate that owns the view does not form a cycle with it.
  std::weak_ptr<UITextViewDelegate> textDelegate_;
  class Editor;
  std::unique_ptr<Editor> editor_;
  // Shared because the view hierarchy holds it too once it has been inserted as a subview.
  std::shared_ptr<zv::detail::TextBox> box_;
};
