#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"

class YxBaseMenu;

// The one full-screen view that shows menus over the current screen: the
// background dims, the menu slides up from the bottom, a choice dismisses it
// and then reports the index. A tap on the dimmed background dismisses the
// menu without a report.
class YxActionView : public UIView, public UIGestureRecognizerDelegate {
 public:
  using SelectedHandle = std::function<void(uint64_t index)>;

  static std::shared_ptr<YxActionView> sharedActionView();
  YxActionView();  // use sharedActionView
  ~YxActionView() override;

  static void showSheetWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                 int64_t selectedIndex, SelectedHandle selectedHandle);
  static void showSheetWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                 const std::vector<std::string>& itemSubTitles, int64_t selectedIndex,
                                 SelectedHandle selectedHandle);

  int64_t style() const { return style_; }
  void setStyle(int64_t style) { style_ = style; }
  const std::vector<std::shared_ptr<YxBaseMenu>>& menus() const { return menus_; }
  std::shared_ptr<UITapGestureRecognizer> tapGesture() const { return tapGesture_; }

  void setMenu(const std::shared_ptr<YxBaseMenu>& menu, bool animation);
  void dismissMenu(const std::shared_ptr<YxBaseMenu>& menu, bool Animated);
  void tapAction(UIGestureRecognizer* tap);
  // Closes every menu, as alerts close on "Notification_DismissAlertView".
  void ZVDismissAlertView();

  bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;

  static constexpr NSTimeInterval kDuration = 0.25;
  static constexpr CGFloat kDimAlpha = 0.4;

 private:
  static void present(const std::shared_ptr<YxBaseMenu>& menu, SelectedHandle selectedHandle);
  void prepare();

  int64_t style_ = 0;
  std::vector<std::shared_ptr<YxBaseMenu>> menus_;
  std::shared_ptr<UIView> dimView_;
  std::shared_ptr<UITapGestureRecognizer> tapGesture_;
};
