#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/controls/UITableViewCell.h"

class UIImageView;
class UIGestureRecognizer;

// One row of the medal wall: two medals side by side. A tap on either hands
// that medal's image view to the handler.
class ZVMedalTableViewCell : public UITableViewCell {
 public:
  using Handler = std::function<void(const std::shared_ptr<UIImageView>& imageView)>;

  explicit ZVMedalTableViewCell(const std::string& reuseIdentifier);

  std::shared_ptr<UIImageView> imageViewLeft() const { return imageViewLeft_; }
  std::shared_ptr<UIImageView> imageViewRight() const { return imageViewRight_; }
  const Handler& handler() const { return handler_; }

  void addClickHandler(Handler handler) { handler_ = std::move(handler); }
  // The named pictures; the left medal gets the tag, the right one the tag + 1.
  void setLeftImage(const std::string& leftImage, const std::string& rightImage, int64_t tag);
  void onClickImage(UIGestureRecognizer* tap);

  void layoutSubviews() override;

  static constexpr CGFloat kMedalWidth = 120;
  static constexpr CGFloat kMedalHeight = 100;

 private:
  std::shared_ptr<UIImageView> imageViewLeft_;
  std::shared_ptr<UIImageView> imageViewRight_;
  Handler handler_;
};
