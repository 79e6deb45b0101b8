/*
 * Lays out a table row with a short grey text in the middle and a spinner to its left. The
 * constructor puts both into the content view, and layoutSubviews places them from their fitted
 * sizes, leaving out a hidden spinner.
 */
#include "ui/LoadingCell.h"

#include <algorithm>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"

namespace {
constexpr CGFloat kSpinnerGap = 8;
}

LoadingCell::LoadingCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier),
      lbl_(std::make_shared<UILabel>()),
      loading_(std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray)) {
  setSelectionStyle(UITableViewCellSelectionStyleNone);
  lbl_->setFont(UIFont::systemFontOfSize(12));
  lbl_->setTextColor(UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1));
  lbl_->setTextAlignment(NSTextAlignmentCenter);
  lbl_->setBackgroundColor(UIColor::clearColor());
  contentView()->addSubview(lbl_);
  contentView()->addSubview(loading_);
}

void LoadingCell::layoutSubviews() {
  // The base class goes first, so that the content view's bounds are up to date when they are
  // read.
  UITableViewCell::layoutSubviews();
  const CGRect area = contentView()->bounds();
  const CGSize text = lbl_->sizeThatFits(area.size);
  const CGSize spinner = loading_->sizeThatFits(area.size);
  const bool spinning = !loading_->isHidden();
  // Held to the row's width, so textX can't turn negative for a long text.
  const CGFloat textWidth = std::min(text.width, area.size.width);
  // The text stays centred; the spinner sits just before it.
  const CGFloat textX = std::floor((area.size.width - textWidth) / 2);
  lbl_->setFrame(CGRectMake(textX, 0, textWidth, area.size.height));
  if (spinning) {
    // In a row 320 wide, a text of 100 starts at 110 and a spinner of 20 at 110 - 8 - 20 = 82. The
    // floor of 0 keeps the spinner inside the row beside a wide text.
    loading_->setFrame(CGRectMake(std::max<CGFloat>(0, textX - kSpinnerGap - spinner.width),
                                  std::floor((area.size.height - spinner.height) / 2), spinner.width, spinner.height));
  }
}
