/*
 * Keeps a button's label, picture and background in step with its control state. Setters store a
 * value in a table per state and call refresh(), which picks the values for the current state,
 * pushes them into the subviews and adds or removes those subviews. Layout follows separately:
 * refresh() and the inset setters only request it, and layoutSubviews() then places the parts
 * using the rect methods. Sizes come from the same title and image measurements as the layout.
 */
#include "platform/uikit/UIButton.h"

#include <atomic>
#include <cmath>

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
// Shared by all buttons in the process; null means the normal hit test.
std::atomic<UIButton::PointInsideReplacement> gPointInsideReplacement{nullptr};
}  // namespace

// Passing null brings the normal hit test back.
void UIButton::replacePointInside(PointInsideReplacement replacement) { gPointInsideReplacement = replacement; }

bool UIButton::pointInside(CGPoint point, const UIEvent* event) const {
  // The pointer is loaded once, so the one tested is the one called. A replacement that wants the
  // normal answer must ask defaultPointInside(); calling pointInside() would come straight back
  // here.
  if (auto replacement = gPointInsideReplacement.load()) return replacement(*this, point, event);
  return defaultPointInside(point, event);
}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
  auto b = std::make_shared<UIButton>(CGRectZero);
  b->type_ = type;
  if (type == UIButtonType::System) {
    // A system button's title takes the tint until a colour is set for it.
    b->titleColors_.erase(UIControlStateNormal);
    b->titleLabel_->setFont(UIFont::systemFontOfSize(15));
    // The type and colour table were changed directly and not through a setter, so the subviews
    // have to be brought up to date here.
    b->refresh();
  }
  return b;
}

UIButton::UIButton(CGRect frame) : UIButton(frame, CALayer::layer()) {}

// The label and the image view are created here but not added as subviews; refresh() adds each one
// once it has something to show.
UIButton::UIButton(CGRect frame, std::shared_ptr<CALayer> layer) : UIControl(frame, std::move(layer)) {
  titleLabel_ = std::make_shared<UILabel>(CGRectZero);
  titleLabel_->setFont(UIFont::systemFontOfSize(18));
  titleLabel_->setTextAlignment(NSTextAlignment::Center);
  titleLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingMiddle);
  imageView_ = std::make_shared<UIImageView>(CGRectZero);
  imageView_->setContentMode(UIViewContentMode::Center);
  // White is the last fallback for titles. buttonWithType() removes it for system buttons so that
  // the tint can show.
  titleColors_[UIControlStateNormal] = UIColor::whiteColor();
}

// Tries the exact state, then its parts, then normal. A null entry counts as missing. With
// pictures for Highlighted and Normal only, Highlighted | Disabled finds nothing for the pair or
// for Disabled, and ends at the Highlighted one.
template <class T>
T UIButton::lookup(const std::map<UIControlState, T>& table, UIControlState state) {
  if (auto it = table.find(state); it != table.end() && it->second) return it->second;
  // Combined states fall back to their strongest part, then to normal.
  for (UIControlState part : {UIControlStateDisabled, UIControlStateSelected, UIControlStateHighlighted}) {
    // A state equal to the part was already tried as the exact match above.
    if ((state & part) && state != part) {
      if (auto it = table.find(part); it != table.end() && it->second) return it->second;
    }
  }
  if (auto it = table.find(UIControlStateNormal); it != table.end()) return it->second;
  return T();
}

void UIButton::setTitle(const std::string& title, UIControlState state) {
  titles_[state] = title;
  refresh();
}

// Follows the order of lookup(), but a string has no null, so an empty title counts as a value:
// setTitle("", UIControlStateHighlighted) blanks the title while pressed instead of showing the
// normal one.
std::string UIButton::titleForState(UIControlState state) const {
  if (auto it = titles_.find(state); it != titles_.end()) return it->second;
  for (UIControlState part : {UIControlStateDisabled, UIControlStateSelected, UIControlStateHighlighted}) {
    if ((state & part) && state != part) {
      if (auto it = titles_.find(part); it != titles_.end()) return it->second;
    }
  }
  if (auto it = titles_.find(UIControlStateNormal); it != titles_.end()) return it->second;
  return {};
}

void UIButton::setTitleColor(const std::shared_ptr<UIColor>& color, UIControlState state) {
  titleColors_[state] = color;
  refresh();
}

std::shared_ptr<UIColor> UIButton::titleColorForState(UIControlState state) const {
  auto c = lookup(titleColors_, state);
  // Applies to a system button's states that have no colour of their own, even when Normal has
  // one. With only Normal set to red, the selected title is red too, but the pressed one is the
  // tint at 0.2 alpha and the disabled one grey. Disabled is tested first, so it wins over
  // Highlighted.
  if (type_ == UIButtonType::System && !titleColors_.count(state)) {
    auto tint = tintColor();
    if (state & UIControlStateDisabled) return UIColor::colorWithWhite(0.5, 0.5);
    if (state & UIControlStateHighlighted) return tint->colorWithAlphaComponent(0.2);
    if (!c || (titleColors_.size() == 1 && state == UIControlStateNormal)) return tint;
  }
  return c;
}

void UIButton::setTitleShadowColor(const std::shared_ptr<UIColor>& color, UIControlState state) {
  shadowColors_[state] = color;
  refresh();
}

// Where a state resolves to an attributed title, refresh() shows it in place of the plain title
// and its colour.
void UIButton::setAttributedTitle(const std::shared_ptr<NSAttributedString>& title, UIControlState state) {
  attributedTitles_[state] = title;
  refresh();
}

std::shared_ptr<NSAttributedString> UIButton::attributedTitleForState(UIControlState state) const {
  return lookup(attributedTitles_, state);
}

void UIButton::setImage(const std::shared_ptr<UIImage>& image, UIControlState state) {
  images_[state] = image;
  refresh();
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const { return lookup(images_, state); }

void UIButton::setBackgroundImage(const std::shared_ptr<UIImage>& image, UIControlState state) {
  backgroundImages_[state] = image;
  refresh();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
  return lookup(backgroundImages_, state);
}

// Insets move the parts but do not change which values are shown, so a new layout is enough and
// refresh() is not needed.
void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
  contentEdgeInsets_ = insets;
  setNeedsLayout();
}
void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
  titleEdgeInsets_ = insets;
  setNeedsLayout();
}
void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
  imageEdgeInsets_ = insets;
  setNeedsLayout();
}

void UIButton::setTintColor(const std::shared_ptr<UIColor>& color) {
  // The base class must store the tint first, because refresh() reads it back through tintColor().
  UIControl::setTintColor(color);
  refresh();
}

void UIButton::stateChanged() { refresh(); }

void UIButton::didMoveToSuperview() {
  // A system button takes its colour from the tint it inherits.
  if (type_ == UIButtonType::System) refresh();
}

// The one place where the state tables reach the subviews. It can run any number of times: views
// are added or removed only when their presence has to change.
void UIButton::refresh() {
  const UIControlState s = state();
  if (auto attributed = attributedTitleForState(s)) {
    titleLabel_->setAttributedText(attributed);
  } else {
    titleLabel_->setText(titleForState(s));
    titleLabel_->setTextColor(titleColorForState(s));
  }
  if (auto shadow = lookup(shadowColors_, s)) titleLabel_->setShadowColor(shadow);

  auto image = imageForState(s);
  imageView_->setImage(image);
  // Without a picture of its own, a pressed or disabled button dims its normal one.
  const bool dim = image && ((isHighlighted() && adjustsImageWhenHighlighted_ && !images_.count(UIControlStateHighlighted)) ||
                             (!isEnabled() && adjustsImageWhenDisabled_ && !images_.count(UIControlStateDisabled)));
  // The same view serves all states, so the alpha has to go back to 1 when dimming ends.
  imageView_->setAlpha(dim ? 0.5 : 1);

  auto background = backgroundImageForState(s);
  if (background) {
    // Created on first use and put at index 0, behind the title and picture. Later it is hidden
    // rather than removed, so it keeps that place.
    if (!backgroundView_) {
      backgroundView_ = std::make_shared<UIImageView>(CGRectZero);
      insertSubview(backgroundView_, 0);
    }
    backgroundView_->setImage(background);
    backgroundView_->setHidden(false);
  } else if (backgroundView_) {
    backgroundView_->setHidden(true);
  }

  // Asking the label covers plain and attributed titles with one test.
  const bool hasTitle = !titleLabel_->text().empty();
  if (hasTitle && titleLabel_->superview().get() != this) addSubview(titleLabel_);
  if (!hasTitle && titleLabel_->superview().get() == this) titleLabel_->removeFromSuperview();
  if (image && imageView_->superview().get() != this) {
    // The picture goes just above the background, or to the very back if there is none, so it
    // stays below the title either way.
    if (backgroundView_) {
      insertSubviewAboveSubview(imageView_, backgroundView_);
    } else {
      insertSubview(imageView_, 0);
    }
  }
  if (!image && imageView_->superview().get() == this) imageView_->removeFromSuperview();
  setNeedsLayout();
}

// Measures what the label holds now, that is, the result of the last refresh(), whereas
// imageSize() looks up the current state's picture. An empty title takes no room.
CGSize UIButton::titleSize() const {
  if (titleLabel_->text().empty()) return {0, 0};
  return titleLabel_->sizeThatFits({0, 0});
}

CGSize UIButton::imageSize() const {
  auto image = currentImage();
  return image ? image->size() : CGSizeZero;
}

CGRect UIButton::contentRectForBounds(CGRect bounds) const { return UIEdgeInsetsInsetRect(bounds, contentEdgeInsets_); }

namespace {

// For an area starting at 10 and 100 wide with content 40 wide, Left gives 10, Right 70 and the
// default 40. Fill has no case of its own and is centred.
CGFloat alignX(UIControlContentHorizontalAlignment a, CGRect area, CGFloat width) {
  switch (a) {
    case UIControlContentHorizontalAlignment::Left: return area.origin.x;
    case UIControlContentHorizontalAlignment::Right: return area.origin.x + area.size.width - width;
    default: return area.origin.x + (area.size.width - width) / 2;
  }
}

CGFloat alignY(UIControlContentVerticalAlignment a, CGRect area, CGFloat height) {
  switch (a) {
    case UIControlContentVerticalAlignment::Top: return area.origin.y;
    case UIControlContentVerticalAlignment::Bottom: return area.origin.y + area.size.height - height;
    default: return area.origin.y + (area.size.height - height) / 2;
  }
}

}  // namespace

// The picture sits left of the title and the pair is aligned in the content
// area; each part's edge insets then shift and shrink its own box.
CGRect UIButton::imageRectForContentRect(CGRect content) const {
  const CGSize is = imageSize();
  // Without a picture the result is an empty box in the middle of the content area.
  if (is.width <= 0) return CGRectMake(content.origin.x + content.size.width / 2, content.origin.y + content.size.height / 2, 0, 0);
  const CGSize ts = titleSize();
  const CGRect area = UIEdgeInsetsInsetRect(content, imageEdgeInsets_);
  const CGFloat total = is.width + ts.width;
  // The pair is aligned as one block. In a content area 100 wide with a 20 wide picture and a 50
  // wide title, centring gives x = (100 - 70) / 2 = 15. The limit to the area's width makes a pair
  // that is too wide start at the left edge instead of outside it.
  CGFloat x = alignX(contentHorizontalAlignment(), area, std::min(total, area.size.width));
  const CGFloat w = std::min(is.width, std::max<CGFloat>(0, area.size.width));
  const CGFloat h = std::min(is.height, std::max<CGFloat>(0, area.size.height));
  // Horizontal Fill stretches the picture over the whole inset area, in height as well as width.
  if (contentHorizontalAlignment() == UIControlContentHorizontalAlignment::Fill) return area;
  return CGRectMake(x, alignY(contentVerticalAlignment(), area, h), w, h);
}

CGRect UIButton::titleRectForContentRect(CGRect content) const {
  const CGSize ts = titleSize();
  const CGSize is = imageSize();
  // Only the title's own insets apply, so the title can move apart from the picture. With the 20
  // and 50 wide parts centred in 100, the title starts at 15 + 20 = 35; a left inset of 10 makes
  // that 10 + (90 - 70) / 2 + 20 = 40, a shift of half the inset.
  const CGRect area = UIEdgeInsetsInsetRect(content, titleEdgeInsets_);
  const CGFloat total = is.width + ts.width;
  const CGFloat x0 = alignX(contentHorizontalAlignment(), area, std::min(total, area.size.width));
  // The picture keeps its width and the title gives way: in an area 60 wide, a 20 wide picture
  // leaves 40 for a 50 wide title. The width does not go below 0.
  const CGFloat w = std::max<CGFloat>(0, std::min(ts.width, area.size.width - is.width));
  const CGFloat h = std::min(ts.height, std::max<CGFloat>(0, area.size.height));
  return CGRectMake(x0 + is.width, alignY(contentVerticalAlignment(), area, h), w, h);
}

// The rects come from virtual methods, so a subclass can move a part by overriding one of them. A
// label or picture that is not a subview of this button is left alone.
void UIButton::layoutSubviews() {
  const CGRect b = bounds();
  if (backgroundView_) backgroundView_->setFrame(backgroundRectForBounds(b));
  const CGRect content = contentRectForBounds(b);
  if (imageView_->superview().get() == this) imageView_->setFrame(imageRectForContentRect(content));
  if (titleLabel_->superview().get() == this) titleLabel_->setFrame(titleRectForContentRect(content));
}

// The offered size is ignored. A 50 x 20 title, a 20 x 24 picture, a 90 x 30 background and
// content insets of 5 all round give max(70, 90) + 10 = 100 by max(24, 30) + 10 = 40. Title and
// image insets do not count.
CGSize UIButton::sizeThatFits(CGSize) const {
  const CGSize ts = titleSize();
  const CGSize is = imageSize();
  CGSize s{ts.width + is.width, std::max(ts.height, is.height)};
  if (auto bg = currentBackgroundImage()) {
    s.width = std::max(s.width, bg->size().width);
    s.height = std::max(s.height, bg->size().height);
  }
  s.width += contentEdgeInsets_.left + contentEdgeInsets_.right;
  s.height += contentEdgeInsets_.top + contentEdgeInsets_.bottom;
  // The minimum height is applied after the insets, so they count towards the 30.
  if (type_ == UIButtonType::System) s.height = std::max<CGFloat>(s.height, 30);
  return s;
}
