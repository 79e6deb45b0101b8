/*
 * Declares a single-line text input control with its delegate interface, border and view-mode
 * enums and notification names. Text, caret, keyboard type and editing state live in a private
 * Editor, and their accessors forward to it. Colours, font, placeholder and side views are fields
 * of the control, and most of their setters trigger a redraw. The delegate is held weakly, so its
 * owner has to keep it alive for as long as it should be asked.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSString.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/controls/UIKeyboard.h"

// The delegate interface comes before the class and takes pointers to it.
class UITextField;
namespace zv::detail {
class TextBox;
}

// Any style but None also insets the text by 7 points on both sides.
enum class UITextBorderStyle : int64_t { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
inline constexpr UITextBorderStyle UITextBorderStyleNone = UITextBorderStyle::None;
inline constexpr UITextBorderStyle UITextBorderStyleLine = UITextBorderStyle::Line;
inline constexpr UITextBorderStyle UITextBorderStyleBezel = UITextBorderStyle::Bezel;
inline constexpr UITextBorderStyle UITextBorderStyleRoundedRect = UITextBorderStyle::RoundedRect;

// Evaluated against isEditing() each time the field refreshes. The clear button and the left and
// right views each have their own mode; the clear button also needs non-empty text.
enum class UITextFieldViewMode : int64_t { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
inline constexpr UITextFieldViewMode UITextFieldViewModeNever = UITextFieldViewMode::Never;
inline constexpr UITextFieldViewMode UITextFieldViewModeWhileEditing = UITextFieldViewMode::WhileEditing;
inline constexpr UITextFieldViewMode UITextFieldViewModeUnlessEditing = UITextFieldViewMode::UnlessEditing;
inline constexpr UITextFieldViewMode UITextFieldViewModeAlways = UITextFieldViewMode::Always;

// Each is posted with the field as its object, so an observer can tell fields apart. Being inline,
// each name is one shared string across all source files that include this header.
inline const std::string UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline const std::string UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline const std::string UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

// What a text field asks and tells its delegate. Every method is optional.
class UITextFieldDelegate {
 public:
  virtual ~UITextFieldDelegate() = default;
  // The comma expression marks the parameter as used and yields true, so a delegate that overrides
  // nothing allows everything.
  virtual bool textFieldShouldBeginEditing(UITextField* textField) { return (void)textField, true; }
  virtual void textFieldDidBeginEditing(UITextField* textField) { (void)textField; }
  virtual bool textFieldShouldEndEditing(UITextField* textField) { return (void)textField, true; }
  virtual void textFieldDidEndEditing(UITextField* textField) { (void)textField; }
  // Asked before every typed, pasted or deleted text; range in UTF-16 units.
  virtual bool textField(UITextField* textField, NSRange shouldChangeCharactersInRange,
                         const std::string& replacementString) {
    (void)textField, (void)shouldChangeCharactersInRange, (void)replacementString;
    return true;
  }
  // Asked only for a tap on the clear button, which doesn't go through the range question above.
  virtual bool textFieldShouldClear(UITextField* textField) { return (void)textField, true; }
  // True lets the field send its did-end-on-exit event; false suppresses it.
  virtual bool textFieldShouldReturn(UITextField* textField) { return (void)textField, true; }
};

// One line of editable text. Tapping it makes it the first responder, which
// brings up the keyboard; keys then go to it (typed text, backspace, return,
// left and right). Setting `text` in code asks no delegate and sends no event.
class UITextField : public UIControl {
 public:
  UITextField();
  explicit UITextField(CGRect frame);
  ~UITextField() override;

  // The reference comes from the editor, so copy the string to keep it past a later edit or the
  // field's own life.
  const std::string& text() const;
  void setText(const std::string& text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& placeholder);
  std::shared_ptr<NSAttributedString> attributedPlaceholder() const { return attributedPlaceholder_; }
  void setAttributedPlaceholder(const std::shared_ptr<NSAttributedString>& placeholder);
  std::shared_ptr<UIFont> font() const { return font_; }
  void setFont(const std::shared_ptr<UIFont>& font);
  std::shared_ptr<UIColor> textColor() const { return textColor_; }
  void setTextColor(const std::shared_ptr<UIColor>& color);
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  UITextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(UITextBorderStyle style);
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure);
  UIKeyboardType keyboardType() const;
  void setKeyboardType(UIKeyboardType type);
  UIReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
  UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(UITextFieldViewMode mode);
  bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
  // Takes effect the next time editing begins, when the old text is dropped.
  void setClearsOnBeginEditing(bool on) { clearsOnBeginEditing_ = on; }
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool on) { adjustsFontSize_ = on; }
  std::shared_ptr<UIView> leftView() const { return leftView_; }
  void setLeftView(const std::shared_ptr<UIView>& view);
  UITextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(UITextFieldViewMode mode);
  std::shared_ptr<UIView> rightView() const { return rightView_; }
  void setRightView(const std::shared_ptr<UIView>& view);
  UITextFieldViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(UITextFieldViewMode mode);
  // Null once the delegate has been destroyed; otherwise the returned pointer keeps it alive while
  // the caller uses it.
  std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UITextFieldDelegate>& delegate) { delegate_ = delegate; }

  bool isEditing() const;
  // The caret, in UTF-16 units from the start.
  NSUInteger caret() const;
  // What the field shows now: the text (bullets when secure) or the placeholder.
  std::string displayedText() const;
  // False when there is neither text nor a placeholder, although the field is empty then too.
  bool isShowingPlaceholder() const;
  bool isClearButtonVisible() const;
  // Gives a rectangle in the field's own coordinates even while the button is hidden, so check
  // isClearButtonVisible() as well.
  CGRect clearButtonRect() const;

  // Typing, as the keyboard does: asks the delegate, edits at the caret and
  // sends the editing-changed event and notification.
  void insertText(const std::string& text);
  void deleteBackward();

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  // Passes the question on to the editor, so the delegate can have a say in whether the field may
  // be left.
  bool canResignFirstResponder() const override;
  bool resignFirstResponder() override;
  bool pressesBegan(const UIKeyPress& press) override;
  // Watches for the field losing its window, at which point editing is ended by force.
  void didMoveToWindow() override;

  void setEnabled(bool enabled) override;
  void layoutSubviews() override;
  // Acts on release and only inside the bounds: either clears the text or makes the field first
  // responder.
  void endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent* event) override;

 private:
  void clearTapped();
  // Setters that affect the look call this after storing their value; a new one must do so too.
  void refresh();
  bool viewModeShows(UITextFieldViewMode mode) const;

  // Holds the characters of whichever placeholder was set last, plain or attributed.
  std::string placeholder_;
  // Null whenever the placeholder was last set as a plain string.
  std::shared_ptr<NSAttributedString> attributedPlaceholder_;
  std::shared_ptr<UIFont> font_;
  // Used for real text; the placeholder has a fixed grey of its own.
  std::shared_ptr<UIColor> textColor_;
  NSTextAlignment alignment_ = NSTextAlignment::Left;
  UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
  bool secure_ = false;
  UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
  UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
  bool clearsOnBeginEditing_ = false;
  bool adjustsFontSize_ = false;
  // Owned here even while hidden; it joins the view tree only when its mode says so.
  std::shared_ptr<UIView> leftView_;
  std::shared_ptr<UIView> rightView_;
  UITextFieldViewMode leftViewMode_ = UITextFieldViewMode::Never;
  UITextFieldViewMode rightViewMode_ = UITextFieldViewMode::Never;
  std::weak_ptr<UITextFieldDelegate> delegate_;
  // Nested so that it can reach the field's private members, such as refresh() and
  // clearsOnBeginEditing_.
  class Editor;
  // Editor is incomplete in this header, so the field's destructor must be defined in the source
  // file, where unique_ptr can delete it.
  std::unique_ptr<Editor> editor_;
  // Draws the text or the placeholder and takes no touches.
  std::shared_ptr<zv::detail::TextBox> textBox_;
  std::shared_ptr<zv::detail::TextBox> clearBox_;
};
