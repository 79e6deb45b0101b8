/*
 * Declares the alert kind of menu, which the action view centres because sitsInTheMiddle returns
 * true. Its height is asked for first to set the frame, and layoutSubviews then places the parts
 * inside it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/YxBaseMenu.h"

class UILabel;
class UIScrollView;

// A title, a message and one or two buttons side by side; a tapped button
// reports its index, counting from 0 on the left.
class YxAlertMenu : public YxBaseMenu {
 public:
  static std::shared_ptr<YxAlertMenu> initWithTitle(const std::string& title, const std::string& message,
                                                    const std::vector<std::string>& buttonTitles);
  // Leaves the texts empty and adds no buttons; initWithTitle does both.
  YxAlertMenu();

  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<UILabel> messageLabel() const { return messageLabel_; }
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }
  const std::vector<std::shared_ptr<YxButton>>& actionButtons() const { return actionButtons_; }

  void setStyle(int64_t style) override;
  bool sitsInTheMiddle() const override { return true; }
  CGFloat heightForWidth(CGFloat width) override;
  void layoutSubviews() override;

  static constexpr CGFloat kWidth = 270;
  static constexpr CGFloat kButtonHeight = 44;
  // A taller message scrolls within this height, which bounds the height of the whole alert.
  static constexpr CGFloat kMaxMessageHeight = 240;

 private:
  CGFloat messageHeight(CGFloat width) const;

  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UILabel> messageLabel_;
  std::shared_ptr<UIScrollView> scrollView_;
  std::vector<std::shared_ptr<YxButton>> actionButtons_;
  // Entry i belongs to button i; both lists grow together, and layoutSubviews walks them with one
  // index.
  std::vector<std::shared_ptr<UIView>> lines_;
};
