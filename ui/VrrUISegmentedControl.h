#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

class UIButton;
class UIColor;
class UIFont;

class VrrUISegmentedControlDelegate {
 public:
  virtual ~VrrUISegmentedControlDelegate() = default;
  virtual void uisegumentSelectionChange(int64_t index) { (void)index; }
};

// A row of text segments with a sliding underline under the selected one.
// A tap on another segment moves the underline and tells the delegate.
class VrrUISegmentedControl : public UIView, public VrrUISegmentedControlDelegate {
 public:
  static std::shared_ptr<VrrUISegmentedControl> initWithFrame(CGRect frame);
  explicit VrrUISegmentedControl(CGRect frame);  // use initWithFrame

  // Held weakly: the owner usually keeps the control.
  std::shared_ptr<VrrUISegmentedControlDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<VrrUISegmentedControlDelegate>& delegate) { delegate_ = delegate; }

  const std::vector<std::shared_ptr<UIButton>>& ButtonArray() const { return ButtonArray_; }
  std::shared_ptr<UIColor> VRBackGroundColor() const { return VRBackGroundColor_; }
  void setVRBackGroundColor(const std::shared_ptr<UIColor>& color);
  std::shared_ptr<UIColor> titleColor() const { return titleColor_; }
  void setTitleColor(const std::shared_ptr<UIColor>& color);
  std::shared_ptr<UIColor> selectColor() const { return selectColor_; }
  void setSelectColor(const std::shared_ptr<UIColor>& color);
  std::shared_ptr<UIFont> titleFont() const { return titleFont_; }
  void setTitleFont(const std::shared_ptr<UIFont>& font);

  // Makes one button per title (replacing any made before) and selects the first.
  void AddSegumentArray(const std::vector<std::string>& titles);
  // Selects the segment without telling the delegate; an index out of range does nothing.
  void selectTheSegument(int64_t index);
  // The buttons' action: selects the button's segment and tells the delegate of a change.
  void changeTheSegument(UIButton* button);

  int64_t selectedSegment() const { return selected_; }
  CGFloat segmentWidth() const { return segmentWidth_; }
  std::shared_ptr<UIView> underline() const { return underline_; }

  static constexpr CGFloat kUnderlineHeight = 2;
  static constexpr NSTimeInterval kSlideDuration = 0.25;

 private:
  void refreshTitles();
  CGRect underlineFrame(int64_t index) const;

  std::weak_ptr<VrrUISegmentedControlDelegate> delegate_;
  std::vector<std::shared_ptr<UIButton>> ButtonArray_;
  std::shared_ptr<UIColor> VRBackGroundColor_;
  std::shared_ptr<UIColor> titleColor_;
  std::shared_ptr<UIColor> selectColor_;
  std::shared_ptr<UIFont> titleFont_;
  CGFloat segmentWidth_ = 0;
  std::shared_ptr<UIView> underline_;
  int64_t selected_ = 0;
};
