/*
 * Creates a cell's picture, title and description on first request and places whichever exist in
 * layoutSubviews. Calling a getter therefore has an effect: the first call adds the view to
 * contentView and asks for a layout pass, so a row that never asks for funcView keeps the wider
 * text column.
 */
#include "ui/ZVNewFuncCell.h"

#include <algorithm>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
constexpr CGFloat kMargin = 15;
constexpr CGFloat kPicture = 40;
}  // namespace

ZVNewFuncCell::ZVNewFuncCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {}

std::shared_ptr<UILabel> ZVNewFuncCell::titlLab() {
  if (!titlLab_) {
    titlLab_ = std::make_shared<UILabel>(CGRectZero);
    titlLab_->setFont(UIFont::systemFontOfSize(15));
    titlLab_->setTextColor(UIColor::colorWithRed(43 / 255.0, 52 / 255.0, 64 / 255.0, 1));
    contentView()->addSubview(titlLab_);
    // The label starts at CGRectZero and gets its size only from the layout asked for here.
    setNeedsLayout();
  }
  return titlLab_;
}

std::shared_ptr<UILabel> ZVNewFuncCell::attriLab() {
  if (!attriLab_) {
    attriLab_ = std::make_shared<UILabel>(CGRectZero);
    attriLab_->setFont(UIFont::systemFontOfSize(12));
    attriLab_->setTextColor(UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1));
    attriLab_->setNumberOfLines(2);
    contentView()->addSubview(attriLab_);
    setNeedsLayout();
  }
  return attriLab_;
}

std::shared_ptr<UIImageView> ZVNewFuncCell::funcView() {
  if (!funcView_) {
    funcView_ = std::make_shared<UIImageView>(CGRectZero);
    funcView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    contentView()->addSubview(funcView_);
    setNeedsLayout();
  }
  return funcView_;
}

void ZVNewFuncCell::layoutSubviews() {
  UITableViewCell::layoutSubviews();
  const CGRect b = contentView()->bounds();
  CGFloat x = kMargin;
  if (funcView_) {
    funcView_->setFrame(CGRectMake(kMargin, (b.size.height - kPicture) / 2, kPicture, kPicture));
    // With a picture the text starts at 15 + 40 + 15 = 70, without one at 15; a content view 320
    // wide leaves it 235 or 290.
    x += kPicture + kMargin;
  }
  const CGFloat w = std::max<CGFloat>(0, b.size.width - x - kMargin);
  // The title ends 2 above the middle, where the description begins.
  if (titlLab_) titlLab_->setFrame(CGRectMake(x, b.size.height / 2 - 22, w, 20));
  if (attriLab_) attriLab_->setFrame(CGRectMake(x, b.size.height / 2, w, 32));
}
