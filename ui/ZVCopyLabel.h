#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UILabel.h"

class UILongPressGestureRecognizer;

// A label whose text is copied after a long press: the press highlights it
// and shows the edit menu with Copy and Cancel over it.
class ZVCopyLabel : public UILabel {
 public:
  // Attaches the long-press handler, as awakeFromNib does.
  static std::shared_ptr<ZVCopyLabel> initWithFrame(CGRect frame);
  explicit ZVCopyLabel(CGRect frame);

  virtual void awakeFromNib();
  void attachLongPressHandler();
  void longPressAction();

  bool canBecomeFirstResponder() const override { return true; }
  // Only "copy:" and "cancel" (selector names).
  virtual bool canPerformAction(const std::string& action, const void* sender) const;
  // Puts the text on the general pasteboard.
  virtual void copy(const void* sender);
  // Leaves the pasteboard as it was.
  virtual void cancel();

  static constexpr double kPressDuration = 0.4;

 protected:
  // Clears the highlight, resigns and hides the menu.
  void finish();

 private:
  std::shared_ptr<UILongPressGestureRecognizer> press_;
};

// The copy label of the community's rows: copies the text without the blank
// space around it.
class ZVSelectedCopyLabel : public ZVCopyLabel {
 public:
  static std::shared_ptr<ZVSelectedCopyLabel> initWithFrame(CGRect frame);
  using ZVCopyLabel::ZVCopyLabel;
  void copy(const void* sender) override;
};
