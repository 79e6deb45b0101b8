#include "vehicle/screens/ZVMainCell.h"

#include <algorithm>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "ui/ZVStyle.h"

namespace {

using ZVStyle::rgb;

std::shared_ptr<UILabel> label(CGRect frame, CGFloat size, const std::shared_ptr<UIColor>& colour,
                               NSTextAlignment alignment) {
  auto l = std::make_shared<UILabel>(frame);
  l->setFont(UIFont::systemFontOfSize(size));
  l->setTextColor(colour);
  l->setTextAlignment(alignment);
  return l;
}

// The table lies on the dashboard's dark ground: rows are clear.
void darkRow(UITableViewCell& cell) {
  cell.setBackgroundColor(UIColor::clearColor());
  cell.contentView()->setBackgroundColor(UIColor::clearColor());
  cell.setSelectionStyle(UITableViewCellSelectionStyle::None);
}

CGFloat width() { return UIScreen::mainScreen()->bounds().size.width; }

// Where the value column starts at the least: the longest row title fits
// before it.
constexpr CGFloat kTitleRoom = 176;

}  // namespace

ZVMainCell::ZVMainCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
  darkRow(*this);
  const CGFloat w = width();
  // Title and value share the width, but a title keeps room for its words
  // on a narrow phone (the value shrinks to fit instead).
  const CGFloat split = std::max<CGFloat>(w / 2, kTitleRoom);
  mZVName_ = label(CGRectMake(20, 0, split - 20, kHeight), 15, rgb(141, 145, 147), NSTextAlignmentLeft);
  mZVDetail_ = label(CGRectMake(split, 0, w - split - 70, kHeight), 20, rgb(1, 220, 242), NSTextAlignmentRight);
  mZVUnit_ = label(CGRectMake(w - 66, 0, 46, kHeight), 12, rgb(88, 113, 132), NSTextAlignmentLeft);
  mZVTipImg_ = std::make_shared<UIImageView>(CGRectMake(w - 20, kHeight / 2 - 7, 14, 14));
  mZVTipImg_->setHidden(true);
  // On a narrow phone a long title or a ride time shrinks a little rather
  // than lose its end.
  for (const auto& l : {mZVName_, mZVDetail_}) {
    l->setAdjustsFontSizeToFitWidth(true);
    l->setMinimumScaleFactor(0.6);
  }
  for (const std::shared_ptr<UIView>& v : {std::static_pointer_cast<UIView>(mZVName_),
                                           std::static_pointer_cast<UIView>(mZVDetail_),
                                           std::static_pointer_cast<UIView>(mZVUnit_),
                                           std::static_pointer_cast<UIView>(mZVTipImg_)})
    contentView()->addSubview(v);
}

ZVMainCustomCell::ZVMainCustomCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
  darkRow(*this);
  const CGFloat w = width();
  mZVName_ = label(CGRectMake(20, 6, w - 40, 20), 15, rgb(141, 145, 147), NSTextAlignmentLeft);
  contentView()->addSubview(mZVName_);
  const CGFloat col = (w - 40) / 3;
  auto pair = [&](int i, std::shared_ptr<UILabel>& detail, std::shared_ptr<UILabel>& unit) {
    const CGFloat x = 20 + i * col;
    detail = label(CGRectMake(x, 30, col, 24), 18, rgb(1, 220, 242), NSTextAlignmentCenter);
    unit = label(CGRectMake(x, 52, col, 16), 11, rgb(88, 113, 132), NSTextAlignmentCenter);
    contentView()->addSubview(detail);
    contentView()->addSubview(unit);
  };
  pair(0, mZVDetail1_, mZVUnit1_);
  pair(1, mZVDetail2_, mZVUnit2_);
  pair(2, mZVDetail3_, mZVUnit3_);
}
