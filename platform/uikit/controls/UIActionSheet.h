/*
 * Declares the action sheet, its styles and its delegate protocol. Titles and the two special
 * indexes are the lasting model, editable before or during display; the button views are derived
 * from them on each rebuild. Callers build a sheet, show it and learn the outcome through the
 * delegate, which is held weakly and must be kept alive elsewhere.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

class UIActionSheet;
namespace zv::detail {
// Forward declarations are enough for the shared_ptr members, so users of this header need not
// include the detail controls.
class SheetButton;
class TextBox;
}  // namespace zv::detail

enum class UIActionSheetStyle : int64_t { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };
inline constexpr UIActionSheetStyle UIActionSheetStyleAutomatic = UIActionSheetStyle::Automatic;
inline constexpr UIActionSheetStyle UIActionSheetStyleDefault = UIActionSheetStyle::Default;

// What the action sheet tells its delegate. Every method is optional.
class UIActionSheetDelegate {
 public:
  virtual ~UIActionSheetDelegate() = default;
  // Sent for a tap, before the two dismissal calls. A dismissal started from code skips it.
  virtual void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) {
    (void)actionSheet, (void)buttonIndex;
  }
  virtual void willPresentActionSheet(UIActionSheet* actionSheet) { (void)actionSheet; }
  virtual void didPresentActionSheet(UIActionSheet* actionSheet) { (void)actionSheet; }
  // The index is the one given to dismissWithClickedButtonIndex, passed on without a range check.
  virtual void actionSheetWillDismissWithButtonIndex(UIActionSheet* actionSheet, int64_t buttonIndex) {
    (void)actionSheet, (void)buttonIndex;
  }
  // Arrives once the sheet has left its superview and the visible list.
  virtual void actionSheetDidDismissWithButtonIndex(UIActionSheet* actionSheet, int64_t buttonIndex) {
    (void)actionSheet, (void)buttonIndex;
  }
};

// A column of buttons rising from the bottom of the screen. Button indexes:
// the destructive button first (0), then the other buttons in order, then
// the cancel button last. A shown sheet is kept alive until dismissed.
class UIActionSheet : public UIView {
 public:
  UIActionSheet(const std::string& title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
                const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                const std::vector<std::string>& otherButtonTitles = {});
  ~UIActionSheet() override;

  const std::string& title() const { return title_; }
  // Null once the delegate is gone, so callers must test the result each time.
  std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIActionSheetDelegate>& delegate) { delegate_ = delegate; }
  UIActionSheetStyle actionSheetStyle() const { return style_; }
  void setActionSheetStyle(UIActionSheetStyle style) { style_ = style; }

  // Returns the new button's index. Existing indexes don't shift.
  int64_t addButtonWithTitle(const std::string& title);
  std::string buttonTitleAtIndex(int64_t buttonIndex) const;
  int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
  int64_t cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int64_t index);
  int64_t destructiveButtonIndex() const { return destructiveIndex_; }
  // Gives -1 when there are no buttons besides the cancel and destructive ones.
  int64_t firstOtherButtonIndex() const;

  bool isVisible() const { return visible_; }
  // Shown over the window of the view (else the key window).
  void showInView(const std::shared_ptr<UIView>& view);
  // Ignored unless the sheet is visible and not already on its way out. Without animation the
  // sheet is gone on return; with it, removal waits for the fade.
  void dismissWithClickedButtonIndex(int64_t buttonIndex, bool animated);
  void tapButtonAtIndex(int64_t buttonIndex);
  std::shared_ptr<UIView> panel() const { return panel_; }

  static std::vector<std::shared_ptr<UIActionSheet>> visibleSheets();
  void layoutSubviews() override;

  static constexpr NSTimeInterval kSlideDuration = 0.25;
  static constexpr CGFloat kButtonHeight = 57;

 private:
  void buttonTapped(int64_t index);
  void finishDismiss(int64_t index);
  void rebuild();

  std::string title_;
  // Weak, so a delegate that owns the sheet doesn't form a cycle with it.
  std::weak_ptr<UIActionSheetDelegate> delegate_;
  UIActionSheetStyle style_ = UIActionSheetStyle::Automatic;
  std::vector<std::string> buttons_;
  // -1 stands for no such button, here and in destructiveIndex_.
  int64_t cancelIndex_ = -1;
  int64_t destructiveIndex_ = -1;
  // Stays true during the fade and turns false in finishDismiss.
  bool visible_ = false;
  // True from the dismissal request until finishDismiss; taps in that time are dropped.
  bool dismissing_ = false;
  std::shared_ptr<UIView> panel_;
  std::shared_ptr<zv::detail::TextBox> titleBox_;
  // Entry i shows buttons_[i]. Empty until the first rebuild.
  std::vector<std::shared_ptr<zv::detail::SheetButton>> buttonViews_;
};
