#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/uikit/UIView.h"

// A menu the shared action view shows: it reports the chosen index through
// its action block.
class YxBaseMenu : public UIView {
 public:
  using ActionHandle = std::function<void(uint64_t index)>;

  explicit YxBaseMenu(CGRect frame);

  int64_t style() const { return style_; }  // 0 light, other values dark
  virtual void setStyle(int64_t style) { style_ = style; }
  bool roundedCorner() const { return roundedCorner_; }
  void setRoundedCorner(bool rounded);
  const ActionHandle& actionHandle() const { return actionHandle_; }
  void triggerSelectedAction(ActionHandle handle) { actionHandle_ = std::move(handle); }

 protected:
  // Calls the action block; the block may dismiss (and free) the menu.
  void report(uint64_t index);

 private:
  int64_t style_ = 0;
  bool roundedCorner_ = false;
  ActionHandle actionHandle_;
};
