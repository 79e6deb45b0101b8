/*
 * Lays out one comment row and reports its taps to a weakly held delegate. The subviews are
 * created once in build, and getDictionnary then fills and places them for each record, so a
 * reused cell takes on the new comment. Row height is computed statically from the same text
 * measurement, which lets a table ask for it without having a cell. The two calculations have to
 * be changed together.
 */
#include "community/ZVDetaillTableViewCell.h"

#include "community/ZVDetailCellItem.h"
#include "community/ZVPostLook.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "ui/ZVAvatar.h"
#include "ui/ZVCopyLabel.h"
#include "ui/ZVStyle.h"


std::shared_ptr<ZVDetaillTableViewCell> ZVDetaillTableViewCell::init(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<ZVDetaillTableViewCell>(UITableViewCellStyle::Default, reuseIdentifier);
  // Has to follow make_shared: build calls shared_from_this, which does not work until a shared
  // pointer owns the cell, so the constructor cannot do it.
  cell->build();
  return cell;
}

ZVDetaillTableViewCell::ZVDetaillTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {}

CGFloat ZVDetaillTableViewCell::boundingRectWithSize1(const std::string& text) {
  // The width of W - 100 and the font size must match those of dcommentLabel_, or text is cut off
  // or leaves a gap.
  return ZVPostLook::textHeight(text, 15, ZVPostLook::screenWidth() - 100);
}

CGFloat ZVDetaillTableViewCell::heightForRecord(const nlohmann::json& record) {
  // The text starts at 32 and has 4 points beneath it, then 10 more to the row's end. A text 18
  // high gives 36 + 18 + 10 = 64.
  return 36 + boundingRectWithSize1(ZVDetailCellItem::initWithDictionary(record)->plain) + 10;
}

void ZVDetaillTableViewCell::build() {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  setBackgroundColor(UIColor::whiteColor());
  auto content = contentView();
  const CGFloat W = ZVPostLook::screenWidth();
  // The cell owns the views that hold these handlers, so they keep only a weak reference to it.
  std::weak_ptr<ZVDetaillTableViewCell> weak = std::static_pointer_cast<ZVDetaillTableViewCell>(shared_from_this());
  auto tapped = [weak](UIGestureRecognizer*) {
    if (auto cell = weak.lock()) cell->userPush();
  };
  dimgView_ = ZVAvatar::roundView(CGRectMake(10, 8, 32, 32));
  dimgView_->layer()->setBorderWidth(0);
  dimgView_->setUserInteractionEnabled(true);
  dimgView_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(tapped));
  content->addSubview(dimgView_);
  dnameLabel_ = std::make_shared<UILabel>(CGRectMake(50, 8, W - 180, 18));
  dnameLabel_->setFont(UIFont::systemFontOfSize(14));
  dnameLabel_->setTextColor(ZVPostLook::linkColour());
  dnameLabel_->setUserInteractionEnabled(true);
  dnameLabel_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(tapped));
  content->addSubview(dnameLabel_);
  ddateLabel_ = std::make_shared<UILabel>(CGRectMake(W - 20 - 120, 8, 110, 18));
  ddateLabel_->setFont(UIFont::systemFontOfSize(12));
  ddateLabel_->setTextColor(ZVStyle::secondaryText());
  ddateLabel_->setTextAlignment(NSTextAlignment::Right);
  content->addSubview(ddateLabel_);
  // Created without a size, like the separator below, because its place depends on the text height
  // known only in getDictionnary.
  dcommentLabel_ = ZVCopyLabel::initWithFrame(CGRectZero);
  dcommentLabel_->setNumberOfLines(0);
  dcommentLabel_->setFont(UIFont::systemFontOfSize(15));
  content->addSubview(dcommentLabel_);
  deleCommentBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
  deleCommentBtn_->setTitle(NSLocalizedString("s_keyboard_del"), UIControlStateNormal);
  deleCommentBtn_->setTitleColor(ZVStyle::secondaryText(), UIControlStateNormal);
  deleCommentBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(12));
  deleCommentBtn_->addTarget(this, [weak](UIControl*) {
    auto cell = weak.lock();
    // The item is read at tap time, so a reused cell deletes the comment it shows now, not the one
    // it was built for.
    if (!cell || !cell->item_) return;
    if (auto owner = cell->dudelegate()) owner->deleteCommentOfCell(cell->item_->cid);
  }, UIControlEventTouchUpInside);
  content->addSubview(deleCommentBtn_);
  line_ = std::make_shared<UIView>(CGRectZero);
  line_->setBackgroundColor(ZVStyle::separator());
  content->addSubview(line_);
}

void ZVDetaillTableViewCell::getDictionnary(const nlohmann::json& record, bool deletable) {
  ddic_ = record;
  item_ = ZVDetailCellItem::initWithDictionary(record);
  const CGFloat W = ZVPostLook::screenWidth();
  ZVAvatar::load(dimgView_, item_->c_uid, ZVAvatar::Size::small);
  dnameLabel_->setText(item_->c_username);
  ddateLabel_->setText(item_->shortTimer);
  dcommentLabel_->setAttributedText(item_->str);
  // Measured on the plain text, as heightForRecord does, so the frames below agree with the row
  // height the table was given.
  const CGFloat h = boundingRectWithSize1(item_->plain);
  dcommentLabel_->setFrame(CGRectMake(50, 32, W - 100, h));
  // Set on each fill in both directions, since a reused cell may still carry the previous row's
  // setting.
  deleCommentBtn_->setHidden(!deletable);
  deleCommentBtn_->setFrame(CGRectMake(W - 20 - 50, 30 + h - 14, 44, 22));
  // The half-point line ends exactly at the row's bottom edge: for h = 18 it runs from 63.5 to 64.
  line_->setFrame(CGRectMake(50, 36 + h + 10 - 0.5, W - 70, 0.5));
}

void ZVDetaillTableViewCell::userPush() {
  // A cell that has not been given a record has no uid to open, so the tap is dropped; the same
  // happens once the delegate is gone.
  if (!item_) return;
  if (auto owner = dudelegate()) owner->pushUserControllerWithUid(item_->uid, dnameLabel_->text());
}
