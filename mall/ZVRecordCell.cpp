/*
 * Lays out the row shared by the record lists and measures its height with the same arithmetic.
 * From top to bottom come a fixed block, the note if there is one, the detail band if there is an
 * address, and the address itself when expanded. heightFor and show each add up these parts, so a
 * change to a part's size must be made in both. A tap on the band toggles the subclass's record
 * first and then tells the owner.
 */
#include "mall/ZVRecordCell.h"

#include "common/NSString+Helper.h"
#include "mall/ZVAddressModel.h"
#include "mall/ZVIntegralAddress.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVMallText.h"
#include "platform/quartz/CALayer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/network/UIImageView+WebImage.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

using ZVMallStyle::grey;

namespace {

constexpr CGFloat kRecordMargin = 15;

std::shared_ptr<UILabel> recordLabel(CGFloat size, const std::shared_ptr<UIColor>& colour) {
  auto label = std::make_shared<UILabel>();
  label->setFont(UIFont::systemFontOfSize(size));
  label->setTextColor(colour);
  return label;
}

// Used for both measuring and showing, so the measured height includes the prefix.
std::string noteLine(const std::string& note) {
  return NSString::stringWithFormat("%@%@", NSLocalizedString("m_note_prefix"), note);
}

}  // namespace

ZVRecordCell::ZVRecordCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  auto content = contentView();
  imgView_ = std::make_shared<UIImageView>(CGRectMake(kRecordMargin, kRecordMargin, 70, 70));
  imgView_->layer()->setBorderWidth(1);
  imgView_->layer()->setBorderColor(grey(233)->CGColor());
  content->addSubview(imgView_);
  nameLabel_ = recordLabel(15, grey(51));
  content->addSubview(nameLabel_);
  timeLabel_ = recordLabel(12, grey(153));
  content->addSubview(timeLabel_);
  noteLabel_ = recordLabel(13, grey(102));
  // 0 lifts the line limit, letting a long note wrap over the height measured for it.
  noteLabel_->setNumberOfLines(0);
  content->addSubview(noteLabel_);
  lineView_ = std::make_shared<UIView>();
  lineView_->setBackgroundColor(grey(233));
  content->addSubview(lineView_);
  detailView_ = std::make_shared<UIView>();
  // Captures the bare cell: a shared pointer would make the cell own itself through its detail
  // view.
  detailView_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer*) { detailClick(); }));
  content->addSubview(detailView_);
  detaillabel_ = recordLabel(13, grey(102));
  detailView_->addSubview(detaillabel_);
  detailImgView_ = std::make_shared<UIImageView>();
  detailView_->addSubview(detailImgView_);
  addressView_ = ZVIntegralAddress::initIsAddress(false);
  addressView_->setBackgroundColor(grey(248));
  content->addSubview(addressView_);
}

double ZVRecordCell::noteHeight(const std::string& note) {
  if (note.empty()) return 0;
  // The size 13 must match noteLabel_'s font. On a screen 375 wide the text wraps at 345, the
  // label's width in show.
  return NSStringHelper::autoLayoutHeightWithFontSize(noteLine(note), 13,
                                                      static_cast<int>(ZVMallStyle::screenWidth() - 2 * kRecordMargin));
}

CGFloat ZVRecordCell::heightFor(const Shown& shown, double noteHeight) {
  // With a note 32 high this is 100 + 32 + 10 = 142; a collapsed address band makes it 182.
  // Without a note the 10 of spacing goes as well.
  CGFloat height = kTopHeight + (noteHeight > 0 ? noteHeight + 10 : 0);
  // A prize not yet received has no address to show: no detail band.
  if (!shown.address) return height;
  height += kDetailHeight;
  if (shown.expanded) {
    // Measured with the same text, width and flag as the frame in show, so the row ends where the
    // address view does.
    height += ZVIntegralAddress::heightForAddress(ZVIntegralAddress::addressText(*shown.address),
                                                  ZVMallStyle::screenWidth(), true);
  }
  return height;
}

// Sets each part again, hidden or not, because a reused cell still carries the previous record's
// texts, frames and hidden flags. noteHeight must be the value heightFor was given, or the parts
// drift from the row's height.
void ZVRecordCell::show(const Shown& shown, double noteHeight) {
  const CGFloat W = ZVMallStyle::screenWidth();
  UIImageViewWebImage::setImageWithURL(imgView_, shown.image, UIImage::imageNamed(ZVMallStyle::kGoodsPlaceholder));
  nameLabel_->setText(shown.title);
  nameLabel_->setFrame(CGRectMake(100, 15, W - 115, 20));
  timeLabel_->setText(ZVMallText::timeText(shown.time));
  timeLabel_->setFrame(CGRectMake(100, 66, W - 115, 18));
  // y is the running top of the next part, starting below the picture block.
  CGFloat y = kTopHeight;
  noteLabel_->setText(shown.note.empty() ? "" : noteLine(shown.note));
  noteLabel_->setFrame(CGRectMake(kRecordMargin, y, W - 2 * kRecordMargin, noteHeight));
  if (noteHeight > 0) y += noteHeight + 10;
  lineView_->setFrame(CGRectMake(kRecordMargin, y, W - kRecordMargin, 1));
  lineView_->setHidden(!shown.address);
  detailView_->setHidden(!shown.address);
  detailView_->setFrame(CGRectMake(0, y, W, kDetailHeight));
  detaillabel_->setText(NSLocalizedString(shown.expanded ? "m_hide_address" : "m_show_address"));
  detaillabel_->setFrame(CGRectMake(kRecordMargin, 0, W - 60, kDetailHeight));
  detailImgView_->setImage(UIImage::imageNamed(shown.expanded ? "arrow_up" : "arrow_down"));
  detailImgView_->setFrame(CGRectMake(W - kRecordMargin - 18, (kDetailHeight - 18) / 2, 18, 18));
  y += kDetailHeight;
  // Both conditions count: an expanded record without an address has nothing to open.
  addressView_->setHidden(!shown.expanded || !shown.address);
  addressView_->setModel(shown.address, false, true);
  const std::string text = shown.address ? ZVIntegralAddress::addressText(*shown.address) : "";
  addressView_->setFrame(CGRectMake(0, y, W, ZVIntegralAddress::heightForAddress(text, W, true)));
}

void ZVRecordCell::detailClick() {
  // The toggle must come first, since the owner's reload reads the new state.
  toggleDetail();
  if (isShowBlock) isShowBlock();
}
