#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIView.h"

class UIImage;
class UILabel;
class UIButton;
class UINavigationBar;

enum class UIBarButtonItemStyle : int64_t { Plain = 0, Bordered = 1, Done = 2 };
inline constexpr UIBarButtonItemStyle UIBarButtonItemStylePlain = UIBarButtonItemStyle::Plain;
inline constexpr UIBarButtonItemStyle UIBarButtonItemStyleDone = UIBarButtonItemStyle::Done;

enum class UIBarButtonSystemItem : int64_t { Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4, FlexibleSpace = 5, FixedSpace = 6 };

enum class UIBarMetrics : int64_t { Default = 0, Compact = 1 };
inline constexpr UIBarMetrics UIBarMetricsDefault = UIBarMetrics::Default;

enum class UIBarStyle : int64_t { Default = 0, Black = 1 };

// A button of a navigation bar: a custom view, or a title or picture with an action.
class UIBarButtonItem : public std::enable_shared_from_this<UIBarButtonItem> {
 public:
  using Action = std::function<void()>;
  explicit UIBarButtonItem(const std::shared_ptr<UIView>& customView);
  UIBarButtonItem(const std::string& title, UIBarButtonItemStyle style, Action action);
  UIBarButtonItem(const std::shared_ptr<UIImage>& image, UIBarButtonItemStyle style, Action action);
  UIBarButtonItem(UIBarButtonSystemItem systemItem, Action action);

  std::shared_ptr<UIView> customView() const { return customView_; }
  void setCustomView(const std::shared_ptr<UIView>& view) { customView_ = view; }
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title) { title_ = title; }
  std::shared_ptr<UIImage> image() const { return image_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  std::shared_ptr<UIColor> tintColor() const { return tintColor_; }
  void setTintColor(const std::shared_ptr<UIColor>& c) { tintColor_ = c; }
  CGFloat width() const { return width_; }
  void setWidth(CGFloat w) { width_ = w; }
  int64_t tag() const { return tag_; }
  void setTag(int64_t t) { tag_ = t; }
  void setAction(Action action) { action_ = std::move(action); }
  UIBarButtonSystemItem systemItem() const { return systemItem_; }
  bool isSystemItem() const { return isSystem_; }

  // What the bar shows for the item (the custom view, or a button made once).
  std::shared_ptr<UIView> viewForBar();
  void perform();

 private:
  std::shared_ptr<UIView> customView_;
  std::shared_ptr<UIView> madeView_;
  std::string title_;
  std::shared_ptr<UIImage> image_;
  std::shared_ptr<UIColor> tintColor_;
  Action action_;
  UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
  UIBarButtonSystemItem systemItem_ = UIBarButtonSystemItem::Done;
  bool isSystem_ = false;
  bool enabled_ = true;
  CGFloat width_ = 0;
  int64_t tag_ = 0;
};

// What a screen shows in the navigation bar while it is on top.
class UINavigationItem : public std::enable_shared_from_this<UINavigationItem> {
 public:
  explicit UINavigationItem(const std::string& title = "") : title_(title) {}

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  std::shared_ptr<UIView> titleView() const { return titleView_; }
  void setTitleView(const std::shared_ptr<UIView>& view);
  std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const;
  void setLeftBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated = false);
  std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;
  void setRightBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated = false);
  const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items, bool animated = false);
  const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items, bool animated = false);
  std::shared_ptr<UIBarButtonItem> backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item);
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides, bool animated = false);

  // The bar that shows this item, told of changes.
  std::weak_ptr<UINavigationBar> bar_;

 private:
  void changed();
  std::string title_;
  std::shared_ptr<UIView> titleView_;
  std::vector<std::shared_ptr<UIBarButtonItem>> left_;
  std::vector<std::shared_ptr<UIBarButtonItem>> right_;
  std::shared_ptr<UIBarButtonItem> back_;
  bool hidesBackButton_ = false;
};

// The bar across the top of a navigation controller: the top item's title or
// title view in the middle, its left items (or a back button) and right items.
// Placed just below the status bar, its colour reaches up under it, as on the
// phone, so no screen shows a bare strip above its bar.
class UINavigationBar : public UIView {
 public:
  explicit UINavigationBar(CGRect frame = CGRectMake(0, 0, 375, 44));

  const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return items_; }
  void setItems(const std::vector<std::shared_ptr<UINavigationItem>>& items, bool animated = false);
  std::shared_ptr<UINavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
  std::shared_ptr<UINavigationItem> backItem() const;

  std::shared_ptr<UIColor> barTintColor() const { return barTintColor_; }
  void setBarTintColor(const std::shared_ptr<UIColor>& color);
  void setTintColor(const std::shared_ptr<UIColor>& color) override;
  const NSAttributes& titleTextAttributes() const { return titleTextAttributes_; }
  void setTitleTextAttributes(const NSAttributes& attributes);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t) { translucent_ = t; }
  UIBarStyle barStyle() const { return barStyle_; }
  void setBarStyle(UIBarStyle s) { barStyle_ = s; }
  void setBackgroundImage(const std::shared_ptr<UIImage>& image, UIBarMetrics metrics);
  std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
  void setShadowImage(const std::shared_ptr<UIImage>& image) { shadowImage_ = image; }
  std::shared_ptr<UIImage> shadowImage() const { return shadowImage_; }

  // Called when the back button is tapped (the navigation controller pops).
  std::function<void()> onBack;

  void layoutSubviews() override;
  void setBackgroundColor(const std::shared_ptr<UIColor>& color) override;
  CGSize sizeThatFits(CGSize size) const override { return {size.width, 44}; }
  // The views now on the bar, for tests.
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<UIButton> backButton() const { return backButton_; }

 private:
  void rebuild();
  std::vector<std::shared_ptr<UINavigationItem>> items_;
  std::shared_ptr<UIColor> barTintColor_;
  NSAttributes titleTextAttributes_;
  bool translucent_ = true;
  UIBarStyle barStyle_ = UIBarStyle::Default;
  std::shared_ptr<UIImage> backgroundImage_;
  std::shared_ptr<UIImage> shadowImage_;
  std::shared_ptr<class UIImageView> backgroundView_;
  // The bar's colour reaching up under the status bar, when the bar sits just below it.
  std::shared_ptr<UIView> statusStrip_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIButton> backButton_;
  std::vector<std::shared_ptr<UIView>> shown_;
};
