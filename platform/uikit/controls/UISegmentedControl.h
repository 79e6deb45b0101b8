#pragma once

#include <string>
#include <vector>

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIFont.h"

namespace zv::detail {
class TextBox;
}

inline constexpr int64_t UISegmentedControlNoSegment = -1;

// A row of titled segments, one of them selected. A tap on another segment
// selects it and sends value-changed; setting the index in code sends nothing.
class UISegmentedControl : public UIControl {
 public:
  bool tapIsDefaultAction() const override { return true; }
  explicit UISegmentedControl(const std::vector<std::string>& items = {});

  int64_t numberOfSegments() const { return static_cast<int64_t>(titles_.size()); }
  int64_t selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int64_t index);
  std::string titleForSegmentAtIndex(int64_t segment) const;
  void setTitle(const std::string& title, int64_t forSegmentAtIndex);
  void insertSegmentWithTitle(const std::string& title, int64_t atIndex, bool animated);
  void removeSegmentAtIndex(int64_t segment, bool animated);
  void removeAllSegments();
  bool isEnabledForSegmentAtIndex(int64_t segment) const;
  void setEnabled(bool enabled, int64_t forSegmentAtIndex);
  using UIControl::setEnabled;
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool on) { momentary_ = on; }
  void setTintColor(const std::shared_ptr<UIColor>& color) override;
  void setTitleFont(const std::shared_ptr<UIFont>& font);
  // The segment under a point of the control, or UISegmentedControlNoSegment.
  int64_t segmentAtPoint(CGPoint point) const;

  void layoutSubviews() override;
  void endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent* event) override;

 private:
  void rebuild();
  std::vector<std::string> titles_;
  std::vector<bool> enabled_;
  std::vector<std::shared_ptr<zv::detail::TextBox>> boxes_;
  int64_t selected_ = UISegmentedControlNoSegment;
  bool momentary_ = false;
  std::shared_ptr<UIFont> font_;
};
