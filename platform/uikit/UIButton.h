/*
 * Declares a control that shows a title, picture and background chosen by its control state.
 * Values live in maps keyed by state and are resolved on each query, with fallback to parts of a
 * combined state and then to normal. The subviews hold only the result for the current state,
 * renewed by refresh() after a setter, state or tint change. Subclasses adjust the geometry
 * through the virtual rect methods, which the layout calls from the outside in: bounds, content,
 * then title and image.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIControl.h"

// Held only through shared_ptr here, so forward declarations are enough.
class UIImage;
class UILabel;
class UIImageView;

// In UIButton's own code only System behaves differently: its colours come from the tint, its font
// is smaller and it has a minimum height.
enum class UIButtonType : int64_t { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };
inline constexpr UIButtonType UIButtonTypeCustom = UIButtonType::Custom;
inline constexpr UIButtonType UIButtonTypeSystem = UIButtonType::System;

// A control with a title and a picture (and a background picture) per state.
// A state without its own value shows the normal state's.
class UIButton : public UIControl {
 public:
  bool tapIsDefaultAction() const override { return true; }
  static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
  explicit UIButton(CGRect frame = CGRectZero);

  UIButtonType buttonType() const { return type_; }

  void setTitle(const std::string& title, UIControlState state);
  // Returns what would be shown in that state, fallbacks included, and not just what was set for
  // it.
  std::string titleForState(UIControlState state) const;
  void setTitleColor(const std::shared_ptr<UIColor>& color, UIControlState state);
  std::shared_ptr<UIColor> titleColorForState(UIControlState state) const;
  void setTitleShadowColor(const std::shared_ptr<UIColor>& color, UIControlState state);
  void setAttributedTitle(const std::shared_ptr<NSAttributedString>& title, UIControlState state);
  std::shared_ptr<NSAttributedString> attributedTitleForState(UIControlState state) const;
  void setImage(const std::shared_ptr<UIImage>& image, UIControlState state);
  std::shared_ptr<UIImage> imageForState(UIControlState state) const;
  void setBackgroundImage(const std::shared_ptr<UIImage>& image, UIControlState state);
  std::shared_ptr<UIImage> backgroundImageForState(UIControlState state) const;

  // The current values are looked up anew on each call from state(), so they cannot go stale after
  // a state change.
  std::string currentTitle() const { return titleForState(state()); }
  std::shared_ptr<UIColor> currentTitleColor() const { return titleColorForState(state()); }
  std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
  std::shared_ptr<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

  // Exists from construction on, even while there is no title and it is not a subview. Text set
  // directly on it is overwritten by the next refresh(), while its font is left as set.
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<UIImageView> imageView() const { return imageView_; }

  UIEdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
  // Unlike the title and image insets, these also add to the size that sizeThatFits() reports.
  void setContentEdgeInsets(UIEdgeInsets insets);
  UIEdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
  void setTitleEdgeInsets(UIEdgeInsets insets);
  UIEdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
  void setImageEdgeInsets(UIEdgeInsets insets);
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool on) { adjustsImageWhenHighlighted_ = on; }
  bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
  void setAdjustsImageWhenDisabled(bool on) { adjustsImageWhenDisabled_ = on; }
  bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
  void setShowsTouchWhenHighlighted(bool on) { showsTouchWhenHighlighted_ = on; }

  // Gives the background the full bounds, so the content insets do not shrink it.
  virtual CGRect backgroundRectForBounds(CGRect bounds) const { return bounds; }
  virtual CGRect contentRectForBounds(CGRect bounds) const;
  virtual CGRect titleRectForContentRect(CGRect contentRect) const;
  virtual CGRect imageRectForContentRect(CGRect contentRect) const;

  // A category may replace hit-testing for every button, as a category
  // method replaces a class's method on the platform; the replacement gets
  // UIView's answer through defaultPointInside. Call on the main thread.
  using PointInsideReplacement = bool (*)(const UIButton& button, CGPoint point, const UIEvent* event);
  // The replacement is a plain function pointer, so a lambda passed here cannot capture anything.
  static void replacePointInside(PointInsideReplacement replacement);
  bool pointInside(CGPoint point, const UIEvent* event) const override;
  // Names UIControl's version explicitly, which bypasses the virtual call and so cannot loop back
  // into a replacement.
  bool defaultPointInside(CGPoint point, const UIEvent* event) const { return UIControl::pointInside(point, event); }

  void layoutSubviews() override;
  CGSize sizeThatFits(CGSize size) const override;
  // The size argument plays no part in sizeThatFits(), so zero stands for no particular offer.
  CGSize intrinsicContentSize() const override { return sizeThatFits({0, 0}); }
  void setTintColor(const std::shared_ptr<UIColor>& color) override;
  void didMoveToSuperview() override;

 protected:
  // For a button class with a layer class of its own.
  UIButton(CGRect frame, std::shared_ptr<CALayer> layer);
  // A subclass that overrides this must call it too, or the button keeps showing the previous
  // state's values.
  void stateChanged() override;

 private:
  // Needs a T that tests as false when empty, such as a shared_ptr. The body is in the .cpp file,
  // so it can be used only there.
  template <class T>
  static T lookup(const std::map<UIControlState, T>& table, UIControlState state);
  // Has to follow each change to the tables, the type or the tint, since the subviews do not read
  // the tables themselves.
  void refresh();
  CGSize titleSize() const;
  CGSize imageSize() const;

  UIButtonType type_ = UIButtonType::Custom;
  // Keys are whole states: an entry for Highlighted | Selected is separate from the entries for
  // its two parts.
  std::map<UIControlState, std::string> titles_;
  // Holds white for Normal from the start, except in a system button, where a missing Normal entry
  // means the tint.
  std::map<UIControlState, std::shared_ptr<UIColor>> titleColors_;
  std::map<UIControlState, std::shared_ptr<UIColor>> shadowColors_;
  std::map<UIControlState, std::shared_ptr<NSAttributedString>> attributedTitles_;
  std::map<UIControlState, std::shared_ptr<UIImage>> images_;
  std::map<UIControlState, std::shared_ptr<UIImage>> backgroundImages_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIImageView> imageView_;
  // Null until some state first resolves to a background image, so it is checked before each use.
  std::shared_ptr<UIImageView> backgroundView_;
  UIEdgeInsets contentEdgeInsets_;
  UIEdgeInsets titleEdgeInsets_;
  UIEdgeInsets imageEdgeInsets_;
  // Dimming applies only while the matching state has no picture of its own in images_.
  bool adjustsImageWhenHighlighted_ = true;
  bool adjustsImageWhenDisabled_ = true;
  bool showsTouchWhenHighlighted_ = false;
};
