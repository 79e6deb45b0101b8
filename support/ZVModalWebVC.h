#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UINavigationController.h"

class UIColor;
class ZVWebVC;

// The browser presented modally: a navigation controller whose root is a
// web screen for the address, with Done in place of the back button to
// close it. The bars take barsTintColor when it shows.
class ZVModalWebVC : public UINavigationController {
 public:
  explicit ZVModalWebVC(const std::string& url);
  static std::shared_ptr<ZVModalWebVC> initWithURL(const std::string& url);
  static std::shared_ptr<ZVModalWebVC> initWithAddress(const std::string& address) { return initWithURL(address); }

  std::shared_ptr<ZVWebVC> webViewController() const;
  std::shared_ptr<UIColor> barsTintColor() const { return barsTintColor_; }
  void setBarsTintColor(const std::shared_ptr<UIColor>& color) { barsTintColor_ = color; }
  uint64_t availableActions() const;
  void setAvailableActions(uint64_t actions);

  void viewWillAppear(bool animated) override;

 private:
  std::shared_ptr<UIColor> barsTintColor_;
};
