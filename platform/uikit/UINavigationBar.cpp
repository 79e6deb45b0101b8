/*
 * Turns a stack of navigation items into the views of a bar. Changes to an item reach the bar
 * through a weak pointer and only ask for layout; layoutSubviews then fits the background and
 * status strip and calls rebuild. That reads the top item, and the one below it for the back
 * button, places the side views, fits the title between them and removes views left from the pass
 * before. Buttons are made once and reused across passes. Taps come back through the item's
 * perform or the bar's onBack.
 */
#include "platform/uikit/UINavigationBar.h"

#include <algorithm>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

// Bar button items.

UIBarButtonItem::UIBarButtonItem(const std::shared_ptr<UIView>& customView) : customView_(customView) {}

UIBarButtonItem::UIBarButtonItem(const std::string& title, UIBarButtonItemStyle style, Action action)
    : title_(title), action_(std::move(action)), style_(style) {}

UIBarButtonItem::UIBarButtonItem(const std::shared_ptr<UIImage>& image, UIBarButtonItemStyle style, Action action)
    : image_(image), action_(std::move(action)), style_(style) {}

UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem systemItem, Action action)
    : action_(std::move(action)), systemItem_(systemItem), isSystem_(true) {
  // Kinds without a case keep an empty title.
  switch (systemItem) {
    case UIBarButtonSystemItem::Done: title_ = "Done"; break;
    case UIBarButtonSystemItem::Cancel: title_ = "Cancel"; break;
    case UIBarButtonSystemItem::Edit: title_ = "Edit"; break;
    case UIBarButtonSystemItem::Save: title_ = "Save"; break;
    case UIBarButtonSystemItem::Add: title_ = "+"; break;
    default: break;
  }
}

void UIBarButtonItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  // A custom view that is no UIControl fails the cast and only the flag changes. With no button
  // made yet the flag waits until viewForBar applies it.
  if (auto c = std::dynamic_pointer_cast<UIControl>(customView_ ? customView_ : madeView_)) c->setEnabled(enabled);
}

void UIBarButtonItem::perform() {
  if (enabled_ && action_) {
    // Run from a copy, because the action may call setAction on this item and so destroy the
    // function while it runs.
    auto action = action_;
    action();
  }
}

// Returns the same view on each call, which lets rebuild recognise by pointer what is already on
// the bar. A custom view is handed over with its own size and tint.
std::shared_ptr<UIView> UIBarButtonItem::viewForBar() {
  if (customView_) return customView_;
  if (!madeView_) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    if (image_) {
      button->setImage(image_, UIControlStateNormal);
    } else {
      button->setTitle(title_, UIControlStateNormal);
    }
    if (style_ == UIBarButtonItemStyle::Done) button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
    button->setEnabled(enabled_);
    // The item owns the button, so a strong capture here would keep both alive for good. The item
    // must itself be held by a shared_ptr, or the weak pointer is empty and taps do nothing.
    std::weak_ptr<UIBarButtonItem> weak = weak_from_this();
    button->addTarget(this, [weak](UIControl*) {
      if (auto item = weak.lock()) item->perform();
    }, UIControlEventTouchUpInside);
    CGSize s = button->sizeThatFits({0, 0});
    // A set width replaces the fitted one, and 30 is the floor for both: a fit of 12 gives 30, a
    // width of 80 gives 80, a width of 20 gives 30.
    if (width_ > 0) s.width = width_;
    button->setFrame(CGRectMake(0, 0, std::max<CGFloat>(s.width, 30), 30));
    madeView_ = button;
  }
  // Applied outside the creation block, so a tint set after the button was made shows at the next
  // layout.
  if (tintColor_) madeView_->setTintColor(tintColor_);
  return madeView_;
}

// Navigation items.

void UINavigationItem::changed() {
  // An item on no bar, or whose bar is gone, just keeps the new value; rebuild reads it when the
  // item is next shown. Several changes before a layout pass cost one rebuild.
  if (auto bar = bar_.lock()) bar->setNeedsLayout();
}

void UINavigationItem::setTitle(const std::string& title) {
  title_ = title;
  changed();
}

void UINavigationItem::setTitleView(const std::shared_ptr<UIView>& view) {
  titleView_ = view;
  changed();
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const {
  return left_.empty() ? nullptr : left_.front();
}

void UINavigationItem::setLeftBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool) {
  // Passing null therefore empties the whole left side, including items set through the plural
  // setter, and lets the back button return.
  left_.clear();
  if (item) left_.push_back(item);
  changed();
}

// The first right item is the outermost one, as rebuild lays this side from the edge inwards.
std::shared_ptr<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
  return right_.empty() ? nullptr : right_.front();
}

void UINavigationItem::setRightBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool) {
  right_.clear();
  if (item) right_.push_back(item);
  changed();
}

// Nulls are dropped here and in the other side setters, so rebuild can use each entry without a
// check.
void UINavigationItem::setLeftBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items, bool) {
  left_.clear();
  for (const auto& i : items)
    if (i) left_.push_back(i);
  changed();
}

void UINavigationItem::setRightBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items, bool) {
  right_.clear();
  for (const auto& i : items)
    if (i) right_.push_back(i);
  changed();
}

// Names the back button shown while the screen above this one is on top, not while this item is.
void UINavigationItem::setBackBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
  back_ = item;
  changed();
}

void UINavigationItem::setHidesBackButton(bool hides, bool) {
  hidesBackButton_ = hides;
  changed();
}

// The bar.

UINavigationBar::UINavigationBar(CGRect frame) : UIView(frame) {
  // In a constructor this call reaches this class's own override, which copes with the strip not
  // existing yet.
  setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
  // Not added to the bar here: rebuild does so when the top item has no title view.
  titleLabel_ = std::make_shared<UILabel>(CGRectZero);
  titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
  titleLabel_->setTextAlignment(NSTextAlignment::Center);
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
}

std::shared_ptr<UINavigationItem> UINavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void UINavigationBar::setItems(const std::vector<std::shared_ptr<UINavigationItem>>& items, bool) {
  items_.clear();
  for (const auto& i : items) {
    if (!i) continue;
    // Needs the bar to be owned by a shared_ptr already, so items can't be set from its
    // constructor. Items below the top get the pointer too, since the back button depends on one
    // of them.
    i->bar_ = std::static_pointer_cast<UINavigationBar>(self());
    items_.push_back(i);
  }
  setNeedsLayout();
}

void UINavigationBar::setBarTintColor(const std::shared_ptr<UIColor>& color) {
  barTintColor_ = color;
  // Null goes back to the constructor's near-white.
  setBackgroundColor(color ? color : UIColor::colorWithWhite(0.97, 1));
}

void UINavigationBar::setTintColor(const std::shared_ptr<UIColor>& color) {
  UIView::setTintColor(color);
  setNeedsLayout();
}

void UINavigationBar::setTitleTextAttributes(const NSAttributes& attributes) {
  titleTextAttributes_ = attributes;
  setNeedsLayout();
}

// One image serves whatever metrics are given. Clearing it hides the view instead of removing it,
// so a later image reuses it; index 0 keeps it behind the buttons and title.
void UINavigationBar::setBackgroundImage(const std::shared_ptr<UIImage>& image, UIBarMetrics) {
  backgroundImage_ = image;
  if (image) {
    if (!backgroundView_) {
      backgroundView_ = std::make_shared<UIImageView>(bounds());
      backgroundView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
      insertSubview(backgroundView_, 0);
    }
    backgroundView_->setImage(image);
    backgroundView_->setHidden(false);
  } else if (backgroundView_) {
    backgroundView_->setHidden(true);
  }
}

std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics) const { return backgroundImage_; }

namespace {

// Changes only what differs, so a layout pass that finds the bar as it was
// leaves the layer tree untouched.
void place(const std::shared_ptr<UIView>& parent, const std::shared_ptr<UIView>& v, CGRect f) {
  if (v->frame() != f) v->setFrame(f);
  if (v->superview() != parent) parent->addSubview(v);
}

}  // namespace

void UINavigationBar::rebuild() {
  auto item = topItem();
  std::vector<std::shared_ptr<UIView>> wanted;
  // Takes off what the last pass placed and this one doesn't want. The superview check spares a
  // view that has since moved elsewhere, such as a title view now in another bar. Background and
  // strip are never in shown_, so they stay.
  auto keep = [&](const std::vector<std::shared_ptr<UIView>>& next) {
    for (const auto& v : shown_) {
      if (std::find(next.begin(), next.end(), v) == next.end() && v->superview().get() == this) v->removeFromSuperview();
    }
    shown_ = next;
  };
  if (!item) {
    keep({});
    return;
  }

  std::vector<std::shared_ptr<UIView>> left, right;
  // Any left item takes the place of the back button.
  if (!item->leftBarButtonItems().empty()) {
    for (const auto& b : item->leftBarButtonItems()) {
      left.push_back(b->viewForBar());
    }
  } else if (auto back = backItem(); back && !item->hidesBackButton()) {
    if (!backButton_) {
      backButton_ = UIButton::buttonWithType(UIButtonType::System);
      // Weak because the bar owns the button. The handler copies onBack before the call, as going
      // back may replace it.
      std::weak_ptr<UIView> weak = self();
      backButton_->addTarget(this, [weak](UIControl*) {
        auto bar = std::static_pointer_cast<UINavigationBar>(weak.lock());
        if (bar && bar->onBack) {
          auto back = bar->onBack;
          back();
        }
      }, UIControlEventTouchUpInside);
    }
    // Above a screen titled List the button reads List after the arrow; a back item's title wins
    // over that, and an empty result of either becomes Back.
    std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
    if (title.empty()) title = "Back";
    if (backButton_->titleForState(UIControlStateNormal) != "\u2039 " + title)
      backButton_->setTitle("\u2039 " + title, UIControlStateNormal);
    const CGSize s = backButton_->sizeThatFits({0, 0});
    const CGRect bf = CGRectMake(0, 0, std::min<CGFloat>(s.width, 120), 30);
    // Only sizes are compared: the origin here is 0, and setting it on each pass would undo the
    // position given below.
    if (backButton_->bounds().size != bf.size) backButton_->setFrame(bf);
    left.push_back(backButton_);
  }
  for (const auto& b : item->rightBarButtonItems()) {
    right.push_back(b->viewForBar());
  }

  const CGRect bb = bounds();
  constexpr CGFloat margin = 8;
  // On a 375-point bar with one 30-point view each side, the left one starts at 8 and x ends at
  // 46; the right one starts at 337 and x ends at 329. Both edges include a margin, leaving 283
  // for the title.
  CGFloat x = margin;
  for (const auto& v : left) {
    CGRect f = v->frame();
    f.origin = {x, (bb.size.height - f.size.height) / 2};
    wanted.push_back(v);
    place(self(), v, f);
    x += f.size.width + margin;
  }
  const CGFloat leftEdge = x;
  x = bb.size.width - margin;
  for (const auto& v : right) {
    CGRect f = v->frame();
    x -= f.size.width;
    f.origin = {x, (bb.size.height - f.size.height) / 2};
    wanted.push_back(v);
    place(self(), v, f);
    x -= margin;
  }
  const CGFloat rightEdge = x;

  std::shared_ptr<UIView> middle = item->titleView();
  if (!middle) {
    auto font = attributeFont(titleTextAttributes_);
    if (!font) font = UIFont::boldSystemFontOfSize(17);
    // These setters run only on a difference, for the same reason as in place.
    if (!titleLabel_->font()->isEqual(*font)) titleLabel_->setFont(font);
    auto color = attributeColor(titleTextAttributes_, NSForegroundColorAttributeName);
    if (!color) color = UIColor::blackColor();
    if (!isEqualColor(titleLabel_->textColor(), color)) titleLabel_->setTextColor(color);
    if (titleLabel_->text() != item->title()) titleLabel_->setText(item->title());
    const CGSize fit = titleLabel_->sizeThatFits({0, 0});
    if (titleLabel_->bounds().size != fit) titleLabel_->setBounds(CGRectMake(0, 0, fit.width, fit.height));
    middle = titleLabel_;
  }
  // Centred on the bar when there is room, else between the side items.
  CGRect f = middle->frame();
  // Zero when the side views meet or overlap. Otherwise the cap guarantees that moving the title
  // off one side can't push it over the other. With edges 136 and 329, a 180-point title centred
  // at 187.5 would start at 97.5, so its centre moves to 226 and it spans 136 to 316.
  const CGFloat room = std::max<CGFloat>(0, rightEdge - leftEdge);
  f.size.width = std::min(f.size.width, room);
  CGFloat cx = bb.size.width / 2;
  if (cx - f.size.width / 2 < leftEdge) cx = leftEdge + f.size.width / 2;
  if (cx + f.size.width / 2 > rightEdge) cx = rightEdge - f.size.width / 2;
  f.origin = {cx - f.size.width / 2, (bb.size.height - f.size.height) / 2};
  wanted.push_back(middle);
  place(self(), middle, f);
  keep(wanted);
}

void UINavigationBar::setBackgroundColor(const std::shared_ptr<UIColor>& color) {
  UIView::setBackgroundColor(color);
  if (statusStrip_) statusStrip_->setBackgroundColor(color);
}

void UINavigationBar::layoutSubviews() {
  if (backgroundView_ && backgroundView_->frame() != bounds()) backgroundView_->setFrame(bounds());
  // The status bar is 20 points; a bar lower down (or none above) needs no strip.
  const CGFloat above = frame().origin.y;
  // At y 20 the strip starts at -20 and is 21 high; at y 0 or 64 it is taken away.
  if (above > 0 && above <= 20) {
    if (!statusStrip_) {
      statusStrip_ = std::make_shared<UIView>(CGRectZero);
      statusStrip_->setUserInteractionEnabled(false);
      statusStrip_->setBackgroundColor(backgroundColor());
      // Index 0 puts it behind the rest of the bar, a background image included.
      insertSubview(statusStrip_, 0);
    }
    // Reaching a point into the bar: no seam where the two edges meet between pixels.
    const CGRect strip = CGRectMake(0, -above, bounds().size.width, above + 1);
    if (statusStrip_->frame() != strip) statusStrip_->setFrame(strip);
  } else if (statusStrip_) {
    statusStrip_->removeFromSuperview();
    statusStrip_.reset();
  }
  rebuild();
}
