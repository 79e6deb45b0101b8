/*
 * Styles a reusable cell as a text chip. setContent sets the text, font, colours and border anew
 * on every call, so a reused cell keeps nothing from its previous chip.
 */
#include "ui/ZVSelectCollectionViewCell.h"

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

ZVSelectCollectionViewCell::ZVSelectCollectionViewCell() : contentLabel_(std::make_shared<UILabel>(CGRectZero)) {}

void ZVSelectCollectionViewCell::setContent(const std::string& content, CGSize andSize, double andFontSize,
                                            const std::shared_ptr<UIColor>& andBackgroundColor,
                                            const std::shared_ptr<UIColor>& andTextColor) {
  contentLabel_->setFrame(CGRectMake(0, 0, andSize.width, andSize.height));
  contentLabel_->setText(content);
  contentLabel_->setTextColor(andTextColor);
  contentLabel_->setFont(UIFont::systemFontOfSize(andFontSize));
  contentLabel_->setTextAlignment(NSTextAlignmentCenter);
  setBackgroundColor(andBackgroundColor);
  layer()->setBorderWidth(0.5);
  layer()->setBorderColor(UIColor::grayColor()->CGColor());
  layer()->setCornerRadius(5);
  // The label is the same object on every call; adding a subview to the parent it already has
  // doesn't duplicate it.
  contentView()->addSubview(contentLabel_);
}
