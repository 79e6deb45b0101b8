/*
 * Builds a wall of eight medals from a JSON dictionary and answers taps on them. initWithDic must
 * fill the list and the owned count before the view loads, because medalImages picks coloured or
 * grey pictures from that count. Tags 0 and 1 go into the table header and tags 2 to 7 into
 * reusable cells. Taps from both places meet in tellMedal, which uses the view's tag as the index
 * into the medal list and as the test for ownership.
 */
#include "vehicle/screens/ZVMedalVC.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/screens/ZVMedalTableViewCell.h"

namespace {

constexpr const char* kCellIdentifier = "ZVMedalTableViewCell";

// A count the server sends as a number or as its digits; anything else is 0.
int32_t countFrom(const nlohmann::json& value) {
  double n = 0;
  if (value.is_number()) {
    n = value.get<double>();
  } else if (value.is_string()) {
    const std::string text = value.get<std::string>();
    char* end = nullptr;
    // strtod reads a leading number and ignores what follows, so "5 of 8" gives 5.
    n = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) n = 0;
  }
  // strtod also accepts "inf" and "nan", and converting either to an integer is undefined.
  if (!std::isfinite(n)) return 0;
  // Clamping has to come before the cast, since a double outside the int32_t range has no defined
  // conversion. Fractions are cut towards zero, so 2.9 becomes 2.
  return static_cast<int32_t>(std::clamp(n, double(std::numeric_limits<int32_t>::min()),
                                         double(std::numeric_limits<int32_t>::max())));
}

std::string textOf(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return "";
  // A value that is not a string is shown as its JSON text, so the number 12 reads "12".
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

std::shared_ptr<ZVMedalVC> ZVMedalVC::initWithDic(const nlohmann::json& dic) {
  auto vc = std::make_shared<ZVMedalVC>();
  // Anything but an object leaves the defaults: an empty list and no owned medals, so the wall
  // still appears, all grey. The list and the count are read independently, and either may be
  // missing.
  if (dic.is_object()) {
    vc->dic_ = dic;
    if (auto list = dic.find("medals"); list != dic.end() && list->is_array()) vc->contentArray_ = *list;
    if (auto count = dic.find("my_medal_count"); count != dic.end()) vc->ownedMedalCount_ = countFrom(*count);
  }
  return vc;
}

std::vector<std::string> ZVMedalVC::medalImages() const {
  std::vector<std::string> names;
  for (int tag = 0; tag < kMedalCount; ++tag) {
    // With 3 medals owned, tags 5, 6 and 7 (levels 3, 2 and 1) get the normal picture and tags 0
    // to 4 the grey one. isOwned counts from a literal 7, which has to stay equal to kMedalCount -
    // 1.
    const int level = kMedalCount - tag;
    names.push_back(isOwned(tag) ? ZVHelper::medalNameNormal(level) : ZVHelper::medalNameGray(level));
  }
  return names;
}

void ZVMedalVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("s_medal_title"));
  auto host = view();
  host->setBackgroundColor(UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1));
  const CGSize size = host->bounds().size;
  tableView_ = std::make_shared<UITableView>(CGRectMake(0, 64, size.width, size.height - 64), UITableViewStyle::Plain);
  tableView_->setBackgroundColor(UIColor::clearColor());
  tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  tableView_->setTableHeaderView(medalHeaderView());
  auto me = std::static_pointer_cast<ZVMedalVC>(self());
  // The aliasing constructor points at the interface base while sharing the controller's own
  // reference count. A shared_ptr made from the raw pointer would start a second count and delete
  // the controller twice.
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  host->addSubview(tableView_);
}

std::shared_ptr<UIView> ZVMedalVC::medalHeaderView() {
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, width, kHeaderHeight));
  header->setBackgroundColor(UIColor::clearColor());
  const auto names = medalImages();
  // The large medal spans 25 to 155 down the header and the second 170 to 270, so both fit within
  // kHeaderHeight, 280. A change to a size or centre has to keep that fit.
  header->addSubview(imageViewSize({160, 130}, {width / 2, 90}, names[0], 0));
  header->addSubview(imageViewSize({120, 100}, {width / 2, 220}, names[1], 1));
  return header;
}

std::shared_ptr<UIImageView> ZVMedalVC::imageViewSize(CGSize size, CGPoint center, const std::string& name,
                                                      int64_t tag) {
  auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, size.width, size.height));
  view->setCenter(center);
  view->setImage(UIImage::imageNamed(name));
  view->setContentMode(UIViewContentMode::ScaleAspectFit);
  view->setTag(tag);
  view->setClipsToBounds(true);
  view->setUserInteractionEnabled(true);
  // The controller holds the table, whose header holds this view and its recogniser; a strong
  // capture would close that ring and keep the controller alive.
  std::weak_ptr<UIViewController> weak = self();
  view->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* tap) {
    if (auto me = std::dynamic_pointer_cast<ZVMedalVC>(weak.lock())) me->onClickImage(tap);
  }));
  return view;
}

void ZVMedalVC::onClickImage(UIGestureRecognizer* tap) {
  if (auto view = std::dynamic_pointer_cast<UIImageView>(tap ? tap->view() : nullptr)) tellMedal(view);
}

void ZVMedalVC::tellMedal(const std::shared_ptr<UIImageView>& imageView) {
  if (!imageView) return;
  const int64_t tag = imageView->tag();
  // A list shorter than the wall, or an entry that is no record, gets the
  // generic text instead of a crash.
  std::string title = NSLocalizedString("s_medal"), message = NSLocalizedString("s_medal_no_details");
  if (tag >= 0 && static_cast<size_t>(tag) < contentArray_.size() && contentArray_[static_cast<size_t>(tag)].is_object()) {
    const auto& record = contentArray_[static_cast<size_t>(tag)];
    // Once a record is found, both generic texts are replaced, so a record without a title gives
    // an empty title, not the generic one.
    title = textOf(record, "title");
    message = textOf(record, "desc");
  }
  alertView_ = ZVUIAlertView::initWithTitle(title, message, NSLocalizedString("Sure"), "", nullptr, nullptr);
  if (isOwned(tag)) rotationAnimation(imageView);
}

void ZVMedalVC::rotationAnimation(const std::shared_ptr<UIImageView>& imageView) {
  // Turns twice about the upright axis, like a coin, its face showing on both
  // halves: a one-sided picture turned past a quarter would show mirrored.
  auto turn = CAKeyframeAnimation::animationWithKeyPath("transform.scale.x");
  // The five values are evenly spaced over the duration: the width reaches zero at a quarter and
  // three quarters of it and is full again at the middle. Ending on 1.0 avoids a jump when the
  // animation is removed.
  turn->setValues({1.0, 0.0, 1.0, 0.0, 1.0});
  turn->setDuration(kTurnDuration);
  // A layer keeps one animation per key, so a second tap during the turn restarts it instead of
  // stacking another.
  imageView->layer()->addAnimation(turn, "medalTurn");
}

// The row count is fixed and does not follow the list, so medals without a record still get their
// place.
int64_t ZVMedalVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return kRows; }

std::shared_ptr<UITableViewCell> ZVMedalVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                           NSIndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZVMedalTableViewCell>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = std::make_shared<ZVMedalTableViewCell>(kCellIdentifier);
  const auto names = medalImages();
  // The header has used tags 0 and 1, so row 0 shows tags 2 and 3, and row 2 shows 6 and 7.
  const int64_t tag = 2 + 2 * indexPath.row();
  // Keeps both indexes within the eight names; a row 3 would need tags 8 and 9.
  if (tag + 1 < kMedalCount) cell->setLeftImage(names[static_cast<size_t>(tag)], names[static_cast<size_t>(tag + 1)], tag);
  std::weak_ptr<UIViewController> weak = self();
  // A reused cell still carries its earlier handler, and addClickHandler replaces it, so one tap
  // gives one call.
  cell->addClickHandler([weak](const std::shared_ptr<UIImageView>& imageView) {
    if (auto me = std::dynamic_pointer_cast<ZVMedalVC>(weak.lock())) me->tellMedal(imageView);
  });
  return cell;
}

// 110 leaves 5 above and below the 100-high pictures, which the cell centres vertically.
CGFloat ZVMedalVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }
