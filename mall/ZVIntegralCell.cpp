/*
 * Lays out one row of the level table, taking its measures from the screen's width rather than the
 * cell's own bounds. The constructor builds the subviews and runs setLevel once with an empty
 * record; after that, setLevel alone fills the row. The screen is split into thirds for name,
 * points needed and total, and longer texts switch to a smaller font on two lines.
 */
#include "mall/ZVIntegralCell.h"

#include "mall/ZVMallStyle.h"
#include "mall/ZVMallText.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

using ZVMallText::textOf;

namespace {

// Measures in units of W / 400, as the row's.
CGFloat v(CGFloat n) { return n * ZVMallStyle::screenWidth() / 400; }

}  // namespace

ZVIntegralCell::ZVIntegralCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  customIntegraCell();
}

void ZVIntegralCell::customIntegraCell() {
  auto content = contentView();
  gradeImage_ = std::make_shared<UIImageView>();
  content->addSubview(gradeImage_);
  auto label = [&](NSTextAlignment alignment) {
    auto made = std::make_shared<UILabel>();
    made->setTextColor(UIColor::blackColor());
    made->setTextAlignment(alignment);
    content->addSubview(made);
    return made;
  };
  gradeName_ = label(NSTextAlignment::Left);
  needCount_ = label(NSTextAlignment::Center);
  allCount_ = label(NSTextAlignment::Right);
  // An empty record gives the new cell its frames and fonts; the badge is that of row 0 until the
  // real row is set.
  setLevel(nlohmann::json::object(), 0);
}

void ZVIntegralCell::setLevel(const nlohmann::json& level, int64_t row) {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  const CGFloat imageX = 20 * W / 540;
  gradeImage_->setFrame(CGRectMake(imageX, v(20), v(36), v(20)));
  // Rows count from 0 and badges from 1, so row 0 shows "lv1".
  gradeImage_->setImage(UIImage::imageNamed(NSString::stringWithFormat("lv%zi", row + 1)));

  const CGFloat nameX = CGRectGetMaxX(gradeImage_->frame()) + v(10);
  gradeName_->setText(textOf(level, "point_title"));
  // Chinese names get a single line; others get two in a taller frame, from 5 to 54 on a 400-point
  // screen whose row is 64 high.
  if (ZVMallText::isChinese()) {
    gradeName_->setFrame(CGRectMake(nameX, v(20), W / 3 - imageX - v(10), v(19)));
    gradeName_->setNumberOfLines(1);
    gradeName_->setFont(UIFont::systemFontOfSize(17));
  } else {
    gradeName_->setFrame(CGRectMake(nameX, v(5), W / 3 - imageX - v(15), v(49)));
    gradeName_->setNumberOfLines(2);
    gradeName_->setFont(UIFont::systemFontOfSize(H == 480 || H == 568 ? 15 : 17));
  }

  const CGFloat rowHeight = W * 64 / 400;
  // Takes the standard frame for short texts and the column's centre for long ones.
  auto place = [&](const std::shared_ptr<UILabel>& label, const std::string& text, CGRect standard, CGFloat centreX) {
    label->setText(text);
    // Longer than five characters: two lines at 16 points.
    if (NSString::length(text) > 5) {
      // Only the size of this frame lasts, since setCenter then moves it to the column's centre,
      // halfway down the row. "12000" has five characters and stays on one line; "120000" comes
      // here.
      label->setFrame(CGRectMake(W / 3, v(20), W / 6, rowHeight - v(5)));
      label->setCenter(CGPointMake(centreX, 64 * W / 800));
      label->setNumberOfLines(2);
      label->setFont(UIFont::systemFontOfSize(16));
    } else {
      label->setFrame(standard);
      label->setNumberOfLines(1);
      label->setFont(UIFont::systemFontOfSize(17));
    }
  };
  place(needCount_, textOf(level, "point_less"), CGRectMake(W / 3, v(20), W / 3, v(19)), W / 2);
  // The centre at 11/12 puts a label W / 6 wide exactly in the last sixth: 333 to 400 on a
  // 400-point screen.
  place(allCount_, textOf(level, "point_count"), CGRectMake(2 * W / 3, v(20), W / 3 - v(19), v(19)), 11 * W / 12);
  // place leaves the alignment alone, so it is set in both cases; otherwise a reused cell would
  // keep the one from its last row.
  allCount_->setTextAlignment(NSString::length(textOf(level, "point_count")) > 5 ? NSTextAlignment::Center
                                                                                  : NSTextAlignment::Right);
}
