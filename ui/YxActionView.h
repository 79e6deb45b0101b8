#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"

class UIImage;
class YxBaseMenu;

// The one full-screen view that shows menus over the current screen: the
// background dims, a sheet or grid slides up from the bottom, an alert fades
// in in the middle; a choice dismisses the menu and then reports the index. A
// tap on the dimmed background dismisses the top menu without a report,
// unless "Notification_DisableDismissAlertView" turned that off for it.
class YxActionView : public UIView, public UIGestureRecognizerDelegate {
 public:
  using SelectedHandle = std::function<void(uint64_t index)>;

  static std::shared_ptr<YxActionView> sharedActionView();
  YxActionView();  // use sharedActionView
  ~YxActionView() override;

  // A title, a message and one button (index 0), or two (left 0, right 1).
  static void showAlertWithTitle(const std::string& title, const std::string& message, const std::string& buttonTitle,
                                 SelectedHandle selectedHandle);
  static void showAlertWithTitle(const std::string& title, const std::string& message,
                                 const std::string& leftButtonTitle, const std::string& rightButtonTitle,
                                 SelectedHandle selectedHandle);
  // A list with the row at selectedIndex marked (none when out of range).
  static void showSheetWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                 int64_t selectedIndex, SelectedHandle selectedHandle);
  static void showSheetWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                 const std::vector<std::string>& itemSubTitles, int64_t selectedIndex,
                                 SelectedHandle selectedHandle);
  // Items with a picture each and a cancel button; an item reports its
  // index, cancel the number of items.
  static void showGridMenuWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                    const std::vector<std::shared_ptr<UIImage>>& images, SelectedHandle selectedHandle);

  // The style the next menus take: 0 light, other values dark.
  int64_t style() const { return style_; }
  void setStyle(int64_t style) { style_ = style; }
  const std::vector<std::shared_ptr<YxBaseMenu>>& menus() const { return menus_; }
  std::shared_ptr<UITapGestureRecognizer> tapGesture() const { return tapGesture_; }
  // The dimmed background.
  std::shared_ptr<UIView> dimView() const { return dimView_; }

  void setMenu(const std::shared_ptr<YxBaseMenu>& menu, bool animation);
  void dismissMenu(const std::shared_ptr<YxBaseMenu>& menu, bool Animated);
  void tapAction(UIGestureRecognizer* tap);
  // Closes every menu, as alerts close on "Notification_DismissAlertView".
  void ZVDismissAlertView();
  // The background tap no longer closes the menus on show; it works again
  // once they are gone.
  void ZVDisableDismissAlertView();

  bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;

  static constexpr NSTimeInterval kDuration = 0.25;
  static constexpr CGFloat kDimAlpha = 0.4;
  // Where an alert sits: its width, and the scale it grows from.
  static constexpr CGFloat kAlertWidth = 270;
  static constexpr CGFloat kAlertStartScale = 1.15;
  static constexpr const char* kDisableDismissNotification = "Notification_DisableDismissAlertView";

 private:
  static void present(const std::shared_ptr<YxBaseMenu>& menu, SelectedHandle selectedHandle);
  void prepare();

  int64_t style_ = 0;
  std::vector<std::shared_ptr<YxBaseMenu>> menus_;
  std::shared_ptr<UIView> dimView_;
  std::shared_ptr<UITapGestureRecognizer> tapGesture_;
};
