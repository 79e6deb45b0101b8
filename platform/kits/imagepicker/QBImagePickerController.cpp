/*
 * Lets the user pick photos in two steps: a table of groups, then a grid of the chosen group's
 * photos. A tap on a row leads through openGroupAtIndex to showGroup, and a tap on a photo to
 * toggleAssetAtIndex, which edits selected_ and has refreshSelection redraw ticks, title and Done
 * button. The picker ends through done or cancel, which share finished_ so that the delegate hears
 * of one outcome at most. Handlers and the table's list hold the picker weakly, because the picker
 * owns the screens that hold them.
 */
#include "platform/kits/imagepicker/QBImagePickerController.h"

#include <algorithm>

#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/UITableView.h"

namespace {

constexpr CGFloat kBarBottom = 64;

std::shared_ptr<UIColor> tickColour() { return UIColor::colorWithRed(0 / 255.0, 122 / 255.0, 1, 1); }

// The round tick in a chosen photo's corner.
std::shared_ptr<UIView> tickMark(CGFloat cellSide) {
  constexpr CGFloat side = 24;
  // Sits 4 points in from the right and bottom edges: in a cell of 78 it starts at 50 and ends at
  // 74.
  auto mark = std::make_shared<UIView>(CGRectMake(cellSide - side - 4, cellSide - side - 4, side, side));
  // Taps on the mark must reach the cell's button, or a chosen photo couldn't be unticked there.
  mark->setUserInteractionEnabled(false);
  mark->setBackgroundColor(tickColour());
  mark->layer()->setCornerRadius(side / 2);
  mark->layer()->setBorderWidth(1.5);
  mark->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
  auto path = UIBezierPath::bezierPath();
  path->moveToPoint(CGPointMake(6.5, 12.5));
  path->addLineToPoint(CGPointMake(10.5, 16.5));
  path->addLineToPoint(CGPointMake(17.5, 8.5));
  auto tick = CAShapeLayer::layer();
  tick->setPath(path->CGPath());
  tick->setStrokeColor(UIColor::whiteColor()->CGColor());
  // The path is open, and a fill colour would paint the triangle between its ends.
  tick->setFillColor(kCGColorClear);
  tick->setLineWidth(2);
  tick->setLineCap(kCALineCapRound);
  tick->setLineJoin(kCALineJoinRound);
  mark->layer()->addSublayer(tick);
  return mark;
}

}  // namespace

// The list of groups: one row each, its newest photo, name and count.
class QBAssetsGroupList : public UITableViewDataSource, public UITableViewDelegate {
 public:
  explicit QBAssetsGroupList(std::weak_ptr<QBImagePickerController> picker) : picker_(std::move(picker)) {}

  int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override {
    auto picker = picker_.lock();
    return picker ? static_cast<int64_t>(picker->groups().size()) : 0;
  }
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath indexPath) override {
    auto picker = picker_.lock();
    auto cell = table->dequeueReusableCellWithIdentifier("group");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "group");
    // The row is checked against the current groups because they can be rebuilt after the table
    // last asked for its count. The cell then goes back without new content.
    if (!picker || indexPath.row() >= static_cast<int64_t>(picker->groups().size())) return cell;
    const auto& group = picker->groups()[static_cast<size_t>(indexPath.row())];
    cell->textLabel()->setText(group->name());
    cell->textLabel()->setFont(UIFont::systemFontOfSize(17));
    cell->detailTextLabel()->setText(std::to_string(group->numberOfAssets()));
    auto poster = group->posterImage();
    // Setting a null image matters too: a reused cell would otherwise keep the picture of another
    // group.
    cell->imageView()->setImage(poster ? UIImage::imageWithCGImage(poster, 2) : nullptr);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
  }
  CGFloat tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) override {
    return QBImagePickerController::kRowHeight;
  }
  void tableViewDidSelectRowAtIndexPath(UITableView* table, NSIndexPath indexPath) override {
    table->deselectRowAtIndexPath(indexPath, true);
    if (auto picker = picker_.lock()) picker->openGroupAtIndex(static_cast<size_t>(indexPath.row()));
  }

 private:
  std::weak_ptr<QBImagePickerController> picker_;
};

namespace {

// The groups' screen keeps its list alive as long as it lives.
class GroupListScreen : public UIViewController {
 public:
  std::shared_ptr<QBAssetsGroupList> list;
};

}  // namespace

QBImagePickerController::QBImagePickerController() = default;

void QBImagePickerController::viewDidLoad() {
  UINavigationController::viewDidLoad();
  buildGroupList();
}

void QBImagePickerController::buildGroupList() {
  ALAssetsLibrary library;
  // Cleared so that building the list again doesn't double the groups. The order of groupTypes_
  // sets the order of the rows, and a row number is used directly as an index into groups_.
  groups_.clear();
  for (ALAssetsGroupType type : groupTypes_) {
    for (auto& group : library.groupsWithTypes(type)) groups_.push_back(std::move(group));
  }
  auto screen = std::make_shared<GroupListScreen>();
  screen->setTitle("Photos");
  // A strong pointer here would make a cycle, from picker to screen to button to handler and back,
  // and none of them would be freed.
  std::weak_ptr<UIViewController> weak = self();
  screen->navigationItem()->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Cancel, [weak] {
    if (auto me = std::dynamic_pointer_cast<QBImagePickerController>(weak.lock())) me->cancel();
  }));
  setViewControllers({screen});
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto page = screen->view();
  page->setBackgroundColor(UIColor::whiteColor());
  auto table = std::make_shared<UITableView>(
      CGRectMake(0, kBarBottom, bounds.size.width, bounds.size.height - kBarBottom), UITableViewStyle::Plain);
  screen->list = std::make_shared<QBAssetsGroupList>(std::dynamic_pointer_cast<QBImagePickerController>(self()));
  table->setDataSource(screen->list);
  table->setDelegate(screen->list);
  // In UIKit an empty footer keeps a plain table from drawing separator lines below its last row.
  table->setTableFooterView(std::make_shared<UIView>(CGRectZero));
  page->addSubview(table);
  table->reloadData();
}

void QBImagePickerController::openGroupAtIndex(size_t index) {
  if (index < groups_.size()) showGroup(groups_[index]);
}

void QBImagePickerController::showGroup(const std::shared_ptr<ALAssetsGroup>& group) {
  // shownAssets_ and cells_ run in parallel: the same index, also stored as the cell's tag, names
  // a photo and its button. Both are replaced for each group, but selected_ is left alone, so
  // photos chosen in another group stay chosen.
  shownAssets_ = group->assets();
  cells_.clear();
  auto screen = std::make_shared<UIViewController>();
  screen->setTitle(group->name());
  std::weak_ptr<UIViewController> weak = self();
  if (allowsMultipleSelection_) {
    doneItem_ = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Done, [weak] {
      if (auto me = std::dynamic_pointer_cast<QBImagePickerController>(weak.lock())) me->done();
    });
    screen->navigationItem()->setRightBarButtonItem(doneItem_);
  }
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto page = screen->view();
  page->setBackgroundColor(UIColor::whiteColor());
  auto scroll = std::make_shared<UIScrollView>(
      CGRectMake(0, kBarBottom, bounds.size.width, bounds.size.height - kBarBottom));
  scroll->setAlwaysBounceVertical(true);
  page->addSubview(scroll);
  // There is one gap more than there are columns, for both outer edges. If there were 4 columns
  // with gaps of 2 on a 320 wide screen, the side would be (320 - 10) / 4 = 77.5.
  const CGFloat side = (bounds.size.width - kGap * (kColumns + 1)) / kColumns;
  for (size_t i = 0; i < shownAssets_.size(); ++i) {
    const CGFloat x = kGap + (side + kGap) * static_cast<CGFloat>(i % kColumns);
    const CGFloat y = kGap + (side + kGap) * static_cast<CGFloat>(i / kColumns);
    auto cell = std::make_shared<UIButton>(CGRectMake(x, y, side, side));
    cell->setBackgroundColor(UIColor::colorWithWhite(0.92, 1));
    if (auto thumb = shownAssets_[i]->thumbnail()) {
      // The scale is pixels per point, so a thumbnail kThumbnailSide pixels wide comes out exactly
      // as wide as the cell.
      cell->setImage(UIImage::imageWithCGImage(thumb, ALAsset::kThumbnailSide / side), UIControlStateNormal);
    }
    cell->setTag(static_cast<int64_t>(i));
    cell->addTarget(
        this,
        [weak](UIControl* sender) {
          auto me = std::dynamic_pointer_cast<QBImagePickerController>(weak.lock());
          if (me && sender) me->toggleAssetAtIndex(static_cast<size_t>(sender->tag()));
        },
        UIControlEventTouchUpInside);
    auto mark = tickMark(side);
    mark->setHidden(true);
    // Has to be the cell's last subview, since refreshSelection finds the mark by taking the last
    // one.
    cell->addSubview(mark);
    scroll->addSubview(cell);
    cells_.push_back(cell);
  }
  // Rounds up so that a part-filled last row counts: with 4 columns, 9 photos give (9 + 3) / 4 = 3
  // rows.
  const size_t rows = (shownAssets_.size() + kColumns - 1) / kColumns;
  scroll->setContentSize(CGSizeMake(bounds.size.width, kGap + (side + kGap) * static_cast<CGFloat>(rows)));
  // The push comes first because refreshSelection writes its title to the top screen, which would
  // otherwise still be the group list.
  pushViewController(screen, true);
  refreshSelection();
}

bool QBImagePickerController::toggleAssetAtIndex(size_t index) {
  if (finished_ || index >= shownAssets_.size()) return false;
  const auto& asset = shownAssets_[index];
  if (!allowsMultipleSelection_) {
    // Replaces any earlier choice, so the selection holds exactly one photo when done checks it.
    selected_ = {asset};
    done();
    return true;
  }
  // Photos are compared by path, not by pointer, so one already chosen is recognised even when
  // another object stands for it.
  auto same = [&](const std::shared_ptr<ALAsset>& a) { return a->path() == asset->path(); };
  if (auto it = std::find_if(selected_.begin(), selected_.end(), same); it != selected_.end()) {
    selected_.erase(it);
  } else {
    // Checked only when adding, so a photo can still be unticked at the limit. A maximum of 0
    // means no limit.
    if (maximumNumberOfSelection_ > 0 && selected_.size() >= maximumNumberOfSelection_) return false;
    selected_.push_back(asset);
  }
  refreshSelection();
  return true;
}

void QBImagePickerController::refreshSelection() {
  for (size_t i = 0; i < cells_.size() && i < shownAssets_.size(); ++i) {
    const bool ticked = std::any_of(selected_.begin(), selected_.end(),
                                    [&](const auto& a) { return a->path() == shownAssets_[i]->path(); });
    if (!cells_[i]->subviews().empty()) cells_[i]->subviews().back()->setHidden(!ticked);
    cells_[i]->setAlpha(1);
  }
  if (doneItem_) doneItem_->setEnabled(canFinish());
  // A group without photos has no cells and keeps its own name as the title.
  if (auto top = topViewController(); top && allowsMultipleSelection_ && !cells_.empty()) {
    top->setTitle(selected_.empty() ? "Select Photos"
                                    : std::to_string(selected_.size()) + " Selected");
  }
}

bool QBImagePickerController::canFinish() const {
  // At least one photo is needed even if the minimum is 0. With a minimum of 2 and a maximum of 3,
  // only 2 or 3 photos pass.
  return selected_.size() >= std::max<uint64_t>(1, minimumNumberOfSelection_) &&
         (maximumNumberOfSelection_ == 0 || selected_.size() <= maximumNumberOfSelection_);
}

void QBImagePickerController::done() {
  if (finished_ || !canFinish()) return;
  // Set before the delegate is called, so that a call to done or cancel from inside the callback
  // returns at once.
  finished_ = true;
  // The delegate gets a copy, which stays as it is even if selected_ changes during the callback.
  const auto chosen = selected_;
  if (auto d = delegate()) d->qb_imagePickerController(this, chosen);
}

void QBImagePickerController::cancel() {
  // A cancel after a finished choice is ignored, as is a second cancel.
  if (finished_) return;
  finished_ = true;
  if (auto d = delegate()) d->qb_imagePickerControllerDidCancel(this);
}
