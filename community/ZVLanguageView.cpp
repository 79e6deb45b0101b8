#include "community/ZVLanguageView.h"

#include <algorithm>

#include "community/ZVLanguageCell.h"
#include "community/ZVLanguageModel.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "ui/ZVStyle.h"

namespace {
constexpr const char* kCellIdentifier = "CELL";
constexpr CGFloat kButtonHeight = 44;
}  // namespace

std::shared_ptr<ZVLanguageView> ZVLanguageView::initLanguageViewWithArray(
    const std::vector<std::shared_ptr<ZVLanguageEntity>>& array) {
  auto view = std::make_shared<ZVLanguageView>();
  view->array_ = array;
  view->build();
  return view;
}

ZVLanguageView::ZVLanguageView() : UIView(CGRectZero) {}

void ZVLanguageView::build() {
  setBackgroundColor(UIColor::clearColor());
  std::weak_ptr<ZVLanguageView> weak = std::static_pointer_cast<ZVLanguageView>(shared_from_this());
  leftView_ = std::make_shared<UIView>(CGRectZero);
  leftView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.35));
  leftView_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto view = weak.lock()) view->removeFromSuperview();
  }));
  addSubview(leftView_);
  imgView_ = std::make_shared<UIImageView>(UIImage::imageNamed("zv_fans_pop_arrow"));
  addSubview(imgView_);
  panel_ = std::make_shared<UIView>(CGRectZero);
  panel_->setBackgroundColor(UIColor::whiteColor());
  panel_->layer()->setCornerRadius(6);
  panel_->setClipsToBounds(true);
  addSubview(panel_);
  tableView_ = std::make_shared<UITableView>(CGRectZero, UITableViewStylePlain);
  tableView_->setSeparatorColor(ZVStyle::separator());
  tableView_->setBackgroundColor(UIColor::clearColor());
  auto me = std::static_pointer_cast<ZVLanguageView>(shared_from_this());
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  panel_->addSubview(tableView_);
  button_ = UIButton::buttonWithType(UIButtonTypeCustom);
  button_->setTitle(NSLocalizedString("Sure"), UIControlStateNormal);
  button_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  button_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  button_->setBackgroundColor(ZVStyle::brandTeal());
  button_->addTarget(this, [weak](UIControl*) {
    if (auto view = weak.lock()) view->languageSureClick();
  }, UIControlEventTouchUpInside);
  panel_->addSubview(button_);
}

void ZVLanguageView::layoutSubviews() {
  UIView::layoutSubviews();
  if (!panel_) return;
  const CGSize size = bounds().size;
  leftView_->setFrame(bounds());
  const CGFloat rows = kRowHeight * static_cast<CGFloat>(array_.size());
  const CGFloat height = std::min<CGFloat>(rows, std::max<CGFloat>(0, size.height - 120)) + kButtonHeight;
  panel_->setFrame(CGRectMake(size.width - kPanelWidth - 8, 8 + 8, kPanelWidth, height));
  imgView_->setFrame(CGRectMake(size.width - 8 - 30, 8, 16, 8));
  tableView_->setFrame(CGRectMake(0, 0, kPanelWidth, height - kButtonHeight));
  button_->setFrame(CGRectMake(0, height - kButtonHeight, kPanelWidth, kButtonHeight));
}

std::vector<std::string> ZVLanguageView::chosenCodes(const std::vector<std::shared_ptr<ZVLanguageEntity>>& array) {
  std::vector<std::string> codes;
  for (const auto& entity : array) {
    if (entity && entity->isSelected) codes.push_back(entity->code);
  }
  return codes;
}

void ZVLanguageView::languageSureClick() {
  std::string value;
  for (const auto& code : chosenCodes(array_)) value += (value.empty() ? "" : ",") + code;
  flag_ = true;
  NSNotificationCenter::defaultCenter()->postNotificationName(kTitleNotification);
  if (languageBlock) languageBlock(value);
}

int64_t ZVLanguageView::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(array_.size());
}

std::shared_ptr<UITableViewCell> ZVLanguageView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                               NSIndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZVLanguageCell>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = std::make_shared<ZVLanguageCell>(UITableViewCellStyle::Default, kCellIdentifier);
  const auto row = static_cast<size_t>(indexPath.row());
  cell->getDataWithModel(row < array_.size() ? array_[row] : nullptr, array_);
  std::weak_ptr<ZVLanguageView> weak = std::static_pointer_cast<ZVLanguageView>(shared_from_this());
  cell->allBlock = [weak] {
    if (auto view = weak.lock()) view->tableView_->reloadData();
  };
  return cell;
}

CGFloat ZVLanguageView::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

void ZVLanguageView::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  if (auto cell = std::dynamic_pointer_cast<ZVLanguageCell>(tableView->cellForRowAtIndexPath(indexPath))) {
    cell->lanugaugeBtnClick();
  }
}
