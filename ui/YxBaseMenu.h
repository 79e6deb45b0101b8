#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIView.h"

class UIColor;

// A menu the shared action view shows: a style (0 light, other values dark),
// rounded corners, and the action block that receives the chosen index.
class YxBaseMenu : public UIView {
 public:
  using ActionHandle = std::function<void(uint64_t index)>;

  explicit YxBaseMenu(CGRect frame = CGRectZero);

  int64_t style() const { return style_; }
  // Sets the background of the style; menus colour their parts on top.
  virtual void setStyle(int64_t style);
  bool roundedCorner() const { return roundedCorner_; }
  void setRoundedCorner(bool rounded);
  const ActionHandle& actionHandle() const { return actionHandle_; }
  void triggerSelectedAction(ActionHandle handle) { actionHandle_ = std::move(handle); }

  // Where the action view puts the menu: in the middle (alerts) or at the bottom.
  virtual bool sitsInTheMiddle() const { return false; }
  // The menu's height at a width; the frame's height unless the menu lays itself out.
  virtual CGFloat heightForWidth(CGFloat width);

  static constexpr CGFloat kCornerRadius = 10;

 protected:
  // Calls the action block; the block may dismiss (and free) the menu.
  void report(uint64_t index);
  // The colours of the style.
  std::shared_ptr<UIColor> menuBackground() const;
  std::shared_ptr<UIColor> textColor() const;

 private:
  int64_t style_ = 0;
  bool roundedCorner_ = false;
  ActionHandle actionHandle_;
};

// A menu button whose background lights up while it is pressed.
class YxButton : public UIButton {
 public:
  explicit YxButton(CGRect frame = CGRectZero);
  void setHighlighted(bool highlighted) override;
  // The light-up colour: light grey on a light menu, lighter grey on a dark one.
  void setDark(bool dark) { dark_ = dark; }

 private:
  bool dark_ = false;
};
