/*
 * Runs a grouped settings menu whose contents come from ZVRobotAdaptor. Each appearance fetches
 * the titles and row groups again, and the table callbacks then read those stored arrays by
 * section and row. moreRowAt names the kind of row for both drawing and tapping, so the two agree
 * on what a position means. The unit and the new-firmware mark are not stored here but looked up
 * while a cell is drawn, which is why a plain reload is enough to refresh them.
 */
#include "vehicle/screens/ZVMoreVC.h"

#include "common/ZVScreenMakers.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/YxActionView.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVSettingsPage.h"

namespace {
// Serves both as the name of the notification observed in viewDidLoad and as the user defaults key
// of the flag that marks the Update row.
constexpr const char* kFirmNewVersion = "Notification_FirmNewVersion";
constexpr const char* kIsMile = "g_isMile";
using Row = ZVRobotAdaptor::MoreRow;
}  // namespace

// The centre knows the observer by this address, so the entry must go before the address stops
// being valid.
ZVMoreVC::~ZVMoreVC() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void ZVMoreVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  navigationItem()->setTitle(NSLocalizedString("s_more"));
  tableView_ = ZVMenuTable(this);
  view()->addSubview(tableView_);

  // The firmware mark changes while the menu is open or under another screen.
  std::weak_ptr<ZVMoreVC> weak = std::static_pointer_cast<ZVMoreVC>(self());
  // The table is already in place when the observer is added, so a notification finds something to
  // reload. The weak pointer keeps the registration from holding the screen alive.
  NSNotificationCenter::defaultCenter()->addObserver(this, kFirmNewVersion, [weak](const NSNotification&) {
    if (auto s = weak.lock()) s->FirmVersionAction();
  });
}

void ZVMoreVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  initDataSource();
}

void ZVMoreVC::initDataSource() {
  itemGroupTitle_ = ZVRobotAdaptor::groupItemTableTitle();
  dataSourceArray_ = ZVRobotAdaptor::groupDataSource_moreVC();
  tabledataSourceArray_ = ZVRobotAdaptor::baseInforDateSourceTitle();
  // The reload comes last so that the table asks for its counts and cells only after all the
  // arrays are replaced. It is skipped while the view has not loaded.
  if (tableView_) tableView_->reloadData();
}

// ---- table -------------------------------------------------------------------

int64_t ZVMoreVC::numberOfSectionsInTableView(UITableView*) { return static_cast<int64_t>(itemGroupTitle_.size()); }

int64_t ZVMoreVC::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
  // Sections are counted from the titles but rows from the groups, so a title without a matching
  // group gives an empty section instead of a read past the end.
  if (section < 0 || section >= static_cast<int64_t>(dataSourceArray_.size())) return 0;
  return static_cast<int64_t>(dataSourceArray_[static_cast<size_t>(section)].size());
}

std::string ZVMoreVC::tableViewTitleForHeaderInSection(UITableView*, int64_t section) {
  return section >= 0 && section < static_cast<int64_t>(itemGroupTitle_.size())
             ? itemGroupTitle_[static_cast<size_t>(section)]
             : std::string();
}

CGFloat ZVMoreVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return kHeaderHeight; }

CGFloat ZVMoreVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

std::shared_ptr<UITableViewCell> ZVMoreVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                         NSIndexPath indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier("ZVCell");
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "ZVCell");
  const auto section = indexPath.section(), row = indexPath.row();
  if (section < 0 || section >= static_cast<int64_t>(dataSourceArray_.size())) return cell;
  const auto& group = dataSourceArray_[static_cast<size_t>(section)];
  if (row < 0 || row >= static_cast<int64_t>(group.size())) return cell;
  const auto& item = group[static_cast<size_t>(row)];
  // A missing key gives an empty string, but value() throws if the item is not an object, so each
  // row must be one.
  cell->textLabel()->setText(item.value("title", ""));
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->textLabel()->setTextColor(UIColor::colorWithWhite(0.2, 1));
  cell->imageView()->setImage(UIImage::imageNamed(item.value("pic", "")));
  cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
  cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(13));
  cell->detailTextLabel()->setTextColor(ZVStyle::secondaryText());
  // All rows share one reuse identifier. Without resetting the text and colour here, a cell last
  // used for the unit or the firmware mark would carry that detail into another row.
  cell->detailTextLabel()->setText("");

  const Row kind = ZVRobotAdaptor::moreRowAt(section, row);
  if (kind == Row::Unit) {
    const auto units = ZVRobotAdaptor::unit();
    // unit() has to give at least two names, kilometres first, matching the index that
    // didSelectIndex receives.
    cell->detailTextLabel()->setText(units[ZVRobotAdaptor::isMile() ? 1 : 0]);
  } else if (kind == Row::Update && NSUserDefaults::standardUserDefaults()->boolForKey(kFirmNewVersion)) {
    cell->detailTextLabel()->setText(NSLocalizedString("s_more_new_firmware"));
    cell->detailTextLabel()->setTextColor(UIColor::colorWithRed(250 / 255.0, 80 / 255.0, 0, 1));
  }
  return cell;
}

void ZVMoreVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  // The table keeps a tapped row highlighted until it is deselected, so it would still be marked
  // on return from the opened screen.
  tableView->deselectRowAtIndexPath(indexPath, true);
  openRow(indexPath.section(), indexPath.row());
}

void ZVMoreVC::openRow(int64_t section, int64_t row) {
  auto navigation = navigationController();
  // Without a navigation controller no row responds, not even the unit row, which only shows a
  // sheet.
  if (!navigation) return;
  const Row kind = ZVRobotAdaptor::moreRowAt(section, row);
  if (kind == Row::Unit) {
    // The sheet may outlast this screen, so its callback locks a weak pointer and drops the choice
    // if the screen is gone.
    std::weak_ptr<ZVMoreVC> weak = std::static_pointer_cast<ZVMoreVC>(self());
    YxActionView::showSheetWithTitle(NSLocalizedString("s_mil_km"), ZVRobotAdaptor::unit(),
                                     ZVRobotAdaptor::isMile() ? 1 : 0, [weak](uint64_t index) {
                                       if (auto me = weak.lock()) me->didSelectIndex(index, 0);
                                     });
    return;
  }
  // The adaptor gets the first try; true ends the method, so the switch below cannot push a second
  // screen for the same tap.
  if (ZVRobotAdaptor::pushViewController(navigation, section, row)) return;
  std::shared_ptr<UIViewController> screen;
  switch (kind) {
    case Row::BasicInfo: screen = ZVScreenMakers::make(ZVScreenKind::BasicInfo); break;
    case Row::Instructions: screen = ZVScreenMakers::make(ZVScreenKind::Instructions); break;
    case Row::Tutorial:
      // The robot type is read at the tap, so the tutorial follows its value at that moment: 3
      // opens NewHandTessar, any other value NewHand.
      screen = ZVScreenMakers::make(gRobotType.load() == 3 ? ZVScreenKind::NewHandTessar : ZVScreenKind::NewHand);
      break;
    default: break;
  }
  // A kind that the switch does not list leaves the pointer null, and the tap then opens nothing.
  if (screen) navigation->pushViewController(screen, true);
}

void ZVMoreVC::didSelectIndex(uint64_t index, int64_t) {
  // Other indexes leave the stored unit unchanged. As the type is unsigned, a -1 converted to it
  // becomes a huge value and is stopped here too.
  if (index > 1) return;
  NSUserDefaults::standardUserDefaults()->setBool(index == 1, kIsMile);
  // Redraws the cells so that the unit row asks isMile() again.
  if (tableView_) tableView_->reloadData();
}

void ZVMoreVC::FirmVersionAction() {
  // The row arrays stay as they are; reloading makes the Update row's cell read the firmware flag
  // again.
  if (tableView_) tableView_->reloadData();
}
