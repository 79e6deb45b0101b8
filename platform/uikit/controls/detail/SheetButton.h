#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/controls/detail/TextBox.h"

namespace zv::detail {

// A titled button of the system alert and action sheet: highlights while a
// finger is on it and fires when the finger lifts inside.
class SheetButton : public UIView {
 public:
  SheetButton(const std::string& title, std::shared_ptr<UIFont> font, std::shared_ptr<UIColor> color);

  std::function<void()> onTap;
  const std::string& title() const { return title_->text(); }
  bool isHighlighted() const { return highlighted_; }

  void layoutSubviews() override;
  void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
  void touchesCancelled(const UITouchSet& touches, const UIEvent* event) override;

 private:
  void setHighlighted(bool on);
  bool inside(const UITouchSet& touches);
  std::shared_ptr<TextBox> title_;
  bool highlighted_ = false;
};

}  // namespace zv::detail
