#include "community/ZVLittleCommentCell.h"

#include "community/ZVLittleCommenItem.h"
#include "community/ZVNewDynamicsTableViewCell.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIScreen.h"
#include "ui/ZVCopyLabel.h"

ZVLittleCommentCell::ZVLittleCommentCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  setBackgroundColor(UIColor::clearColor());
  comTbleLabel_ = ZVSelectedCopyLabel::initWithFrame(CGRectZero);
  comTbleLabel_->setFont(UIFont::systemFontOfSize(13));
  comTbleLabel_->setNumberOfLines(0);
  contentView()->addSubview(comTbleLabel_);
}

void ZVLittleCommentCell::Data(const nlohmann::json& record) {
  auto item = ZVLittleCommenItem::initDataLittleCommentDictroy(record);
  str_ = item->str;
  comTbleLabel_->setAttributedText(item->totleName);
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width - 87;
  comTbleLabel_->setFrame(CGRectMake(10, 2, width, ZVNewDynamicsTableViewCell::comTableSizeWithNSString(str_)));
}
