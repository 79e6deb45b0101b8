/*
 * Lays out and fills one row of the points history: description above time on the left, signed
 * amount on the right. The labels are built once, in the constructor, and each fill only changes
 * their text and the amount's colour. Positions scale with the screen width, and several sizes
 * depend on the language.
 */
#include "mall/ZVExchangeRecordCell.h"

#include "mall/ZVMallStyle.h"
#include "mall/ZVMallText.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

using ZVMallText::textOf;

namespace {

// n units of W / 540.
CGFloat w(CGFloat n) { return ZVMallStyle::u(n); }

}  // namespace

ZVExchangeRecordCell::ZVExchangeRecordCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  customCell();
}

void ZVExchangeRecordCell::customCell() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const bool chinese = ZVMallText::isChinese();
  auto content = contentView();
  // The time label hangs from this one's bottom edge. In Chinese this spans 15 to 43 units and the
  // time starts at 58; otherwise it spans 15 to 45 and the time starts at 60.
  describeLabel_ = std::make_shared<UILabel>(
      CGRectMake(chinese ? w(20) : w(18), w(15), W - w(120), chinese ? w(28) : w(30)));
  describeLabel_->setTextAlignment(NSTextAlignment::Left);
  describeLabel_->setTextColor(ZVMallStyle::grey(51));
  describeLabel_->setFont(UIFont::systemFontOfSize(chinese ? 17 : 15));
  content->addSubview(describeLabel_);
  timeLabel_ = std::make_shared<UILabel>(
      CGRectMake(w(20), CGRectGetMaxY(describeLabel_->frame()) + w(15), W - w(120), w(21)));
  timeLabel_->setTextAlignment(NSTextAlignment::Left);
  timeLabel_->setTextColor(UIColor::colorWithWhite(149 / 255.0, 1));
  timeLabel_->setFont(UIFont::systemFontOfSize(16));
  content->addSubview(timeLabel_);
  // Both frames end 20 units from the right edge: 120 less 100, or 100 less 80.
  zpoints_ = std::make_shared<UILabel>(chinese ? CGRectMake(W - w(120), w(35), w(100), w(22))
                                               : CGRectMake(W - w(100), w(35), w(80), w(22)));
  zpoints_->setTextAlignment(NSTextAlignment::Right);
  content->addSubview(zpoints_);
}

void ZVExchangeRecordCell::initWithData(const nlohmann::json& row) {
  describeLabel_->setText(textOf(row, "miaoshu"));
  // Calling value() on JSON that is not an object throws, hence the check.
  timeLabel_->setText(row.is_object() ? ZVMallText::timeText(row.value("time", nlohmann::json())) : "");
  type = textOf(row, "type");
  const std::string point = textOf(row, "point");
  // The sign comes from the type, not the amount: "50" shows as "+50" for type "1" and "-50" for
  // type "2".
  if (type == "1") {
    zpoints_->setText(NSString::stringWithFormat("+%@", point));
    zpoints_->setTextColor(UIColor::colorWithWhite(124 / 255.0, 1));
  } else if (type == "2") {
    zpoints_->setText(NSString::stringWithFormat("-%@", point));
    zpoints_->setTextColor(UIColor::colorWithRed(1.0, 0.4, 0, 1));
  } else {
    zpoints_->setText("");
  }
}
