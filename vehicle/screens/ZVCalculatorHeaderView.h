/*
 * Declares a fixed-height header view whose labels are handed out so that the owning screen can
 * write the results into them.
 */
#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

class UILabel;

// The two estimates side by side, each with its unit and caption.
class ZVCalculatorHeaderView : public UIView {
 public:
  static std::shared_ptr<ZVCalculatorHeaderView> initWithFrame(CGRect frame);
  explicit ZVCalculatorHeaderView(CGRect frame);  // use initWithFrame

  // This and the other label getters return null until setUpViews() has run.
  std::shared_ptr<UILabel> leftNumber() const { return leftNumber_; }
  std::shared_ptr<UILabel> rightNumber() const { return rightNumber_; }
  std::shared_ptr<UILabel> leftUnitKm() const { return leftUnitKm_; }
  std::shared_ptr<UILabel> rightUnitKm() const { return rightUnitKm_; }
  std::shared_ptr<UILabel> noChargedTimes() const { return noChargedTimes_; }
  std::shared_ptr<UILabel> chargedTimes() const { return chargedTimes_; }

  void setUpViews();

  // The captions end at y = 100, which leaves 10 points below them; ZVCalculatorVC also places its
  // table by this height.
  static constexpr CGFloat kHeight = 110;

 private:
  std::shared_ptr<UILabel> leftNumber_, rightNumber_, leftUnitKm_, rightUnitKm_, noChargedTimes_, chargedTimes_;
};
