#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

inline const std::string UIMenuControllerWillShowMenuNotification = "UIMenuControllerWillShowMenuNotification";
inline const std::string UIMenuControllerDidShowMenuNotification = "UIMenuControllerDidShowMenuNotification";
inline const std::string UIMenuControllerWillHideMenuNotification = "UIMenuControllerWillHideMenuNotification";
inline const std::string UIMenuControllerDidHideMenuNotification = "UIMenuControllerDidHideMenuNotification";

// One command of the edit menu: its title and what choosing it does.
class UIMenuItem {
 public:
  UIMenuItem(std::string title, std::function<void()> action) : title_(std::move(title)), action_(std::move(action)) {}
  const std::string& title() const { return title_; }
  const std::function<void()>& action() const { return action_; }

 private:
  std::string title_;
  std::function<void()> action_;
};

enum class UIMenuControllerArrowDirection : int64_t { Default = 0, Up, Down, Left, Right };

// The edit menu: a bar of commands shown above (or below) a target rectangle.
// Choosing a command hides the menu and runs the command.
class UIMenuController {
 public:
  static UIMenuController* sharedMenuController();

  const std::vector<std::shared_ptr<UIMenuItem>>& menuItems() const { return items_; }
  void setMenuItems(const std::vector<std::shared_ptr<UIMenuItem>>& items) { items_ = items; }
  bool isMenuVisible() const { return visible_; }
  void setMenuVisible(bool visible, bool animated = false);
  void setTargetRect(CGRect rect, const std::shared_ptr<UIView>& inView);
  CGRect menuFrame() const;
  UIMenuControllerArrowDirection arrowDirection() const { return arrow_; }
  void setArrowDirection(UIMenuControllerArrowDirection d) { arrow_ = d; }
  void update() {}

  // The bar on screen, for tests and the host.
  std::shared_ptr<UIView> menuView() const { return view_; }
  void chooseItemAtIndex(size_t index);

 private:
  UIMenuController() = default;
  void build();
  std::vector<std::shared_ptr<UIMenuItem>> items_;
  bool visible_ = false;
  CGRect target_{};
  std::weak_ptr<UIView> targetView_;
  UIMenuControllerArrowDirection arrow_ = UIMenuControllerArrowDirection::Default;
  std::shared_ptr<UIView> view_;
};
