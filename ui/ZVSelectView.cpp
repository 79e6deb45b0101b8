/*
 * Builds a collection view of chips and answers its data source and layout questions from the
 * stored texts, spacing and font size. A tap stores the row and calls the choice block; cells pick
 * their colours from that row when they are next requested. The height goes out separately:
 * reloadFrame arms a single report, and reportHeight delivers it at once or on a later layout
 * pass, when the content has a height.
 */
#include "ui/ZVSelectView.h"

#include "common/NSString+Helper.h"
#include "platform/uikit/UIColor.h"
#include "ui/ZVCollectionViewFlowLayout.h"
#include "ui/ZVSelectCollectionViewCell.h"

#include <cmath>

namespace {
constexpr const char* kChipIdentifier = "ZVSelectCollectionViewCell";

// Relative luminance (sRGB) of a colour, 0 black to 1 white.
double luminance(const UIColor& color) {
  // Undoes the sRGB gamma before weighting. The weights add up to 1, so a grey of 0.5 has
  // luminance of about 0.214.
  auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
}

// The chosen chip is filled with a strong colour: its text turns white there,
// as on the app's other filled buttons; on a pale fill it keeps the text colour.
std::shared_ptr<UIColor> chosenTextColor(const std::shared_ptr<UIColor>& fill, const std::shared_ptr<UIColor>& text) {
  // Pure red has luminance 0.2126 and gets white text; pure yellow has 0.9278 and keeps the text
  // colour. A missing fill or one at most half opaque also keeps it, as the luminance ignores what
  // shows through.
  if (fill && fill->alpha() > 0.5 && luminance(*fill) < 0.45) return UIColor::whiteColor();
  return text;
}
}  // namespace

ZVSelectView::ZVSelectView(CGRect frame) : UIView(frame) {}

std::shared_ptr<ZVSelectView> ZVSelectView::initWithFrame(
    CGRect frame, const std::vector<std::string>& andDataArry, double andSpacing, double andFontSize,
    const std::shared_ptr<UIColor>& andBackgroundColor, const std::shared_ptr<UIColor>& andItemBackgroundColor,
    const std::shared_ptr<UIColor>& andItemSelectedColor, const std::shared_ptr<UIColor>& andTextColor,
    SelectedBlock andBlock) {
  auto view = std::make_shared<ZVSelectView>(frame);
  view->arry_ = andDataArry;
  // Negative spacing becomes 0, and a font size that isn't positive becomes 14.
  view->spacing_ = andSpacing >= 0 ? andSpacing : 0;
  view->fontSize_ = andFontSize > 0 ? andFontSize : 14;
  view->itemBackgroundColor_ = andItemBackgroundColor;
  view->itemSelectedColor_ = andItemSelectedColor;
  view->textColor_ = andTextColor;
  view->collectionSelectedBlock_ = std::move(andBlock);
  view->setBackgroundColor(andBackgroundColor);

  auto layout = ZVCollectionViewFlowLayout::initWithSpacing(view->spacing_);
  auto cv = std::make_shared<UICollectionView>(CGRectMake(0, 0, frame.size.width, frame.size.height), layout);
  cv->setBackgroundColor(andBackgroundColor);
  cv->registerClass<ZVSelectCollectionViewCell>(kChipIdentifier);
  // Both pointers share the view's ownership while pointing at its interface bases, so the view
  // must already be held by a shared_ptr here.
  cv->setDataSource(std::shared_ptr<UICollectionViewDataSource>(view, static_cast<UICollectionViewDataSource*>(view.get())));
  cv->setDelegate(std::shared_ptr<UICollectionViewDelegate>(view, static_cast<UICollectionViewDelegate*>(view.get())));
  view->collectionView_ = cv;
  view->addSubview(cv);
  return view;
}

void ZVSelectView::reloadFrame(CellBlock block) {
  celllBlock_ = std::move(block);
  // Rearms the report, so the new block gets a height even if an earlier one was already told.
  heightComputed_ = false;
  reportHeight();
}

void ZVSelectView::collectReloadData() {
  if (collectionView_) collectionView_->reloadData();
}

void ZVSelectView::layoutSubviews() {
  UIView::layoutSubviews();
  // The collection gets its new frame before the height is read, because its width decides how the
  // chips wrap.
  if (collectionView_) collectionView_->setFrame(bounds());
  reportHeight();
}

void ZVSelectView::reportHeight() {
  if (heightComputed_ || !celllBlock_ || !collectionView_) return;
  // Brings the layout up to date so that contentSize matches the current chips.
  collectionView_->layoutIfNeeded();
  const CGFloat height = collectionView_->contentSize().height;
  // With chips present, no height means that they haven't been laid out yet; the report stays
  // armed for the next layoutSubviews. An empty list is reported even at height 0.
  if (arry_.empty() == false && !(height > 0)) return;
  // Set before the call, so a block that resizes this view and triggers layout doesn't get called
  // again from within itself.
  heightComputed_ = true;
  celllBlock_(height);
}

int64_t ZVSelectView::collectionViewNumberOfItemsInSection(UICollectionView*, int64_t) {
  return static_cast<int64_t>(arry_.size());
}

std::shared_ptr<UICollectionViewCell> ZVSelectView::collectionViewCellForItemAtIndexPath(UICollectionView* cv,
                                                                                        NSIndexPath ip) {
  auto cell = std::dynamic_pointer_cast<ZVSelectCollectionViewCell>(
      cv->dequeueReusableCellWithReuseIdentifier(kChipIdentifier, ip));
  if (!cell || ip.item() < 0 || ip.item() >= static_cast<int64_t>(arry_.size())) return cell;
  // Uses the same size as the layout does, so the label fills the cell exactly.
  const CGSize size = collectionViewLayoutSizeForItemAtIndexPath(cv, nullptr, ip);
  const bool chosen = ip.item() == selected_;
  cell->setContent(arry_[static_cast<size_t>(ip.item())], size, fontSize_,
                   chosen ? itemSelectedColor_ : itemBackgroundColor_,
                   chosen ? chosenTextColor(itemSelectedColor_, textColor_) : textColor_);
  return cell;
}

void ZVSelectView::collectionViewDidSelectItemAtIndexPath(UICollectionView*, NSIndexPath ip) {
  if (ip.item() < 0 || ip.item() >= static_cast<int64_t>(arry_.size())) return;
  // Stored before the block runs, so the block can read selectedRow or call collectReloadData and
  // get the new choice.
  selected_ = ip.item();
  if (collectionSelectedBlock_) collectionSelectedBlock_(arry_[static_cast<size_t>(ip.item())], ip.item());
}

CGSize ZVSelectView::collectionViewLayoutSizeForItemAtIndexPath(UICollectionView*, UICollectionViewLayout*,
                                                                NSIndexPath ip) {
  if (ip.item() < 0 || ip.item() >= static_cast<int64_t>(arry_.size())) return {0, kChipHeight};
  const double width =
      NSStringHelper::autoLayoutWidthWithFontSize(arry_[static_cast<size_t>(ip.item())], static_cast<int64_t>(fontSize_));
  // A text measured at 42 points gives a chip 72 wide and 30 high.
  return {width + kChipPadding, kChipHeight};
}

std::optional<UIEdgeInsets> ZVSelectView::collectionViewLayoutInsetForSectionAtIndex(UICollectionView*,
                                                                                     UICollectionViewLayout*, int64_t) {
  // In the order top, left, bottom, right: spacing 10 gives 0, 5, 10, 5.
  return UIEdgeInsets{0, spacing_ / 2, spacing_, spacing_ / 2};
}

CGFloat ZVSelectView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(UICollectionView*,
                                                                              UICollectionViewLayout*, int64_t) {
  return spacing_;
}

CGFloat ZVSelectView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(UICollectionView*,
                                                                                   UICollectionViewLayout*, int64_t) {
  return spacing_;
}
