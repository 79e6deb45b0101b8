/*
 * Shows two tappable medal pictures in one table row and reports the taps. The constructor builds
 * both image views with a recogniser each, setLeftImage fills them for the row being shown, and
 * onClickImage passes the tapped view to the handler, which can tell the medals apart by the
 * view's tag.
 */
#include "vehicle/screens/ZVMedalTableViewCell.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

ZVMedalTableViewCell::ZVMedalTableViewCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  setBackgroundColor(UIColor::clearColor());
  for (auto* slot : {&imageViewLeft_, &imageViewRight_}) {
    auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, kMedalWidth, kMedalHeight));
    view->setContentMode(UIViewContentMode::ScaleAspectFit);
    // Image views ignore touches by default, so without this the recogniser would get no taps.
    view->setUserInteractionEnabled(true);
    // The image views live and die with the cell.
    view->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer* tap) { onClickImage(tap); }));
    contentView()->addSubview(view);
    *slot = view;
  }
}

void ZVMedalTableViewCell::setLeftImage(const std::string& leftImage, const std::string& rightImage, int64_t tag) {
  imageViewLeft_->setImage(UIImage::imageNamed(leftImage));
  imageViewLeft_->setTag(tag);
  imageViewRight_->setImage(UIImage::imageNamed(rightImage));
  imageViewRight_->setTag(tag + 1);
}

void ZVMedalTableViewCell::onClickImage(UIGestureRecognizer* tap) {
  auto view = std::dynamic_pointer_cast<UIImageView>(tap ? tap->view() : nullptr);
  // Calling an empty std::function throws, so a tap that comes before addClickHandler is dropped
  // here.
  if (view && handler_) handler_(view);
}

void ZVMedalTableViewCell::layoutSubviews() {
  UITableViewCell::layoutSubviews();
  const CGSize size = bounds().size;
  // In a row 320 wide the centres fall at 80 and 240, leaving 40 between the two 120-wide
  // pictures.
  imageViewLeft_->setCenter({size.width / 4, size.height / 2});
  imageViewRight_->setCenter({size.width * 3 / 4, size.height / 2});
}
