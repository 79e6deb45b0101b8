/*
 * A tappable title that tracks the finger: touches switch the highlight, and a lift inside runs
 * onTap. The title box is attached at layout and takes no touches itself, so they reach the
 * button.
 */
#include "platform/uikit/controls/detail/SheetButton.h"

namespace zv::detail {

SheetButton::SheetButton(const std::string& title, std::shared_ptr<UIFont> font, std::shared_ptr<UIColor> color)
    : title_(makeTextBox(title, font)) {
  title_->setTextColor(color);
  title_->setUserInteractionEnabled(false);
  setBackgroundColor(UIColor::clearColor());
}

void SheetButton::layoutSubviews() {
  if (title_->superview().get() != this) addSubview(title_);  // not in the constructor: no shared owner yet
  title_->setFrame(CGRectInset(bounds(), 8, 0));
}

bool SheetButton::inside(const UITouchSet& touches) {
  if (touches.empty()) return false;
  // Only the first touch of the set is tested.
  return pointInside((*touches.begin())->locationInView(self()), nullptr);
}

void SheetButton::setHighlighted(bool on) {
  // Skips repeated moves that change nothing.
  if (on == highlighted_) return;
  highlighted_ = on;
  setBackgroundColor(on ? UIColor::colorWithWhite(0.85, 1) : UIColor::clearColor());
}

void SheetButton::touchesBegan(const UITouchSet&, const UIEvent*) { setHighlighted(true); }
void SheetButton::touchesMoved(const UITouchSet& touches, const UIEvent*) { setHighlighted(inside(touches)); }
void SheetButton::touchesCancelled(const UITouchSet&, const UIEvent*) { setHighlighted(false); }

void SheetButton::touchesEnded(const UITouchSet& touches, const UIEvent*) {
  bool fire = inside(touches);
  // Cleared before the handler runs, so the button is already back to normal if the handler
  // removes it.
  setHighlighted(false);
  if (fire && onTap) {
    auto keep = self();  // the handler may take the button off screen
    // A copy, so the running function survives if the handler replaces onTap.
    auto tap = onTap;
    tap();
  }
}

}  // namespace zv::detail
