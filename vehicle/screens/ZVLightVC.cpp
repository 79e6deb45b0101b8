/*
 * Builds a grouped settings table from lists of texts and fills it from the register mirror, with
 * one section per light and a last one for the shared flashing frequency. A change by switch,
 * slider or choice sheet is written to the light's register, and the whole block is then read
 * again. The vehicle's reply reloads the table, so the cells show what the mirror holds. The
 * switches, sliders and value labels belong to the controller and are placed in cells as these are
 * built, which lets the change handlers find a light by comparing pointers.
 */
#include "vehicle/screens/ZVLightVC.h"

#include <cmath>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/YxActionView.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVSettingsPage.h"
#include "vehicle/screens/ZVVehicleReplies.h"

namespace {

// Also serves as the index of the frequency section: 0, 1 and 2 are lights, 3 is the frequency.
constexpr int kLights = 3;       // sections with a light; the last one holds the frequency
constexpr int kFrequencies = 4;  // 1 to 4 flashes a second
constexpr int kTitleTag = 301;

}  // namespace

void ZVLightVC::initDatasource() {
  lightGroup_ = {NSLocalizedString("s_light_forward"), NSLocalizedString("s_light_handle"),
                 NSLocalizedString("s_light_splashguard"), NSLocalizedString("s_light_flashing")};
  // The order is fixed: the cell code takes title 0 for the switch, 1 for the brightness and 2 for
  // the mode, matching the row numbers.
  const std::vector<std::string> rows = {NSLocalizedString("s_light_switch"), NSLocalizedString("s_light_brightness"),
                                         NSLocalizedString("s_light_mode")};
  forwardLigtArray_ = handleLigtArray_ = splashGuardLightArray_ = rows;
  // A mode's position in this list is also its code in the mode register, which getLightMode and
  // getLightIndexFrom rely on.
  forwardLightModeArray_ = handleLightModeArray_ = splashGuardLightModeArray_ = ZVRobotAdaptor::lightMode();
  lightFreqArray_.clear();
  // Position i holds i + 1 Hz, so a register value of 3 is found at position 2.
  for (int hz = 1; hz <= kFrequencies; ++hz) lightFreqArray_.push_back(NSString::stringWithFormat("%d Hz", hz));
}

void ZVLightVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  navigationItem()->setTitle(NSLocalizedString("s_more_light"));
  initDatasource();
  tableView_ = ZVSettingsTable(this, UITableViewStyle::Grouped);
  view()->addSubview(tableView_);

  const CGFloat width = view()->bounds().size.width;
  auto makeSwitch = [this] { return ZVSettingSwitch(this, &ZVLightVC::switchChanged); };
  auto makeSlider = [this, width] {
    return ZVSettingSlider(this, &ZVLightVC::valueChanged, CGRectMake(15, 34, width - 85, 30), 0, kBrightnessMax);
  };
  auto makeLabel = [width] {
    auto l = std::make_shared<UILabel>(CGRectMake(width - 66, 34, 52, 30));
    l->setTextAlignment(NSTextAlignmentRight);
    l->setFont(UIFont::systemFontOfSize(15));
    l->setTextColor(UIColor::colorWithWhite(0.6, 1));
    return l;
  };
  // One control per light, made once: the cell code uses them without a null test, so they must
  // exist before the first light row is built.
  fowardLightSwitch_ = makeSwitch();
  handleLightSwitch_ = makeSwitch();
  splashGuardLightSwitch_ = makeSwitch();
  forwardLightSlider_ = makeSlider();
  handleLightSlider_ = makeSlider();
  splashGuardLightSlider_ = makeSlider();
  forwardLightValueLabel_ = makeLabel();
  handleLightValueLabel_ = makeLabel();
  splashguardLightValueLabel_ = makeLabel();
}

void ZVLightVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  // Hands over the read and the reply handler on each appearance; viewWillDisappear ends the
  // observing, so the two calls must stay paired.
  ZVReadAndObserveVehicle(this, &ZVLightVC::readLights, &ZVLightVC::ZVLightReadInfor);
}

void ZVLightVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  ZVStopObservingVehicleReplies(this);
}

// Covers registers 0x90 to 0x99 in one request: 2 * (0x99 - 0x90 + 1) is 20, two for each of the
// ten registers.
void ZVLightVC::readLights() { ZVRobotAdaptor::robotSendReadCmd(kForward, 2 * (kFrequency - kForward + 1)); }

void ZVLightVC::ZVLightReadInfor() {
  if (tableView_) tableView_->reloadData();
}

// ---- helpers -----------------------------------------------------------------

int ZVLightVC::lightRegister(int64_t section) const {
  // Sections 0, 1 and 2 give 0x90, 0x93 and 0x96; anything else also falls to the splash-guard
  // light, so callers check the section first. The brightness lies one register further and the
  // mode two, which puts the handle light's mode at 0x95.
  return section == 0 ? kForward : section == 1 ? kHandle : kSplashGuard;
}
std::shared_ptr<UISwitch> ZVLightVC::switchOf(int64_t section) const {
  return section == 0 ? fowardLightSwitch_ : section == 1 ? handleLightSwitch_ : splashGuardLightSwitch_;
}
std::shared_ptr<UISlider> ZVLightVC::sliderOf(int64_t section) const {
  return section == 0 ? forwardLightSlider_ : section == 1 ? handleLightSlider_ : splashGuardLightSlider_;
}
std::shared_ptr<UILabel> ZVLightVC::labelOf(int64_t section) const {
  return section == 0 ? forwardLightValueLabel_ : section == 1 ? handleLightValueLabel_ : splashguardLightValueLabel_;
}

std::string ZVLightVC::getLightMode(int code) const {
  const auto modes = ZVRobotAdaptor::lightMode();
  return code >= 0 && code < static_cast<int>(modes.size()) ? modes[static_cast<size_t>(code)] : std::string();
}

int16_t ZVLightVC::getLightIndexFrom(const std::string& text) const {
  const auto modes = ZVRobotAdaptor::lightMode();
  for (size_t i = 0; i < modes.size(); ++i) {
    // An empty text never matches, so the empty string didSelectIndex uses for an index out of
    // range comes back as -1. Of two equal texts the first one wins.
    if (!text.empty() && modes[i] == text) return static_cast<int16_t>(i);
  }
  return -1;
}

// ---- table -------------------------------------------------------------------

int64_t ZVLightVC::numberOfSectionsInTableView(UITableView*) { return static_cast<int64_t>(lightGroup_.size()); }

int64_t ZVLightVC::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
  switch (section) {
    case 0: return static_cast<int64_t>(forwardLigtArray_.size());
    case 1: return static_cast<int64_t>(handleLigtArray_.size());
    case 2: return static_cast<int64_t>(splashGuardLightArray_.size());
    case kLights: return 1;
    default: return 0;
  }
}

std::string ZVLightVC::tableViewTitleForHeaderInSection(UITableView*, int64_t section) {
  return section >= 0 && section < static_cast<int64_t>(lightGroup_.size()) ? lightGroup_[static_cast<size_t>(section)]
                                                                            : std::string();
}

CGFloat ZVLightVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 30; }

CGFloat ZVLightVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return 70; }

std::shared_ptr<UITableViewCell> ZVLightVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                          NSIndexPath indexPath) {
  const auto section = indexPath.section(), row = indexPath.row();
  const bool sliderRow = section < kLights && row == 1;
  // Slider rows get their own reuse pool because they add views to the content view, which must
  // not turn up in a plain row.
  const std::string identifier = sliderRow ? "slider" : "cell";
  auto cell = tableView->dequeueReusableCellWithIdentifier(identifier);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, identifier);
  if (row < 0 || row >= tableViewNumberOfRowsInSection(tableView, section)) return cell;
  // A reused cell still carries its last row's switch, arrow and detail text, so all of these are
  // reset before the row is filled.
  cell->setAccessoryView(nullptr);
  cell->setAccessoryType(UITableViewCellAccessoryType::None);
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setTextColor(UIColor::colorWithWhite(0.6, 1));
  cell->detailTextLabel()->setText("");

  if (section == kLights) {
    const int16_t hz = ZVCmdMap[kFrequency];
    cell->textLabel()->setText(NSLocalizedString("s_light_frequency"));
    // Only 1 to 4 have a text: 4 shows position 3, while 0 or 5 shows a question mark instead of
    // reading outside the list.
    cell->detailTextLabel()->setText(hz >= 1 && hz <= kFrequencies ? lightFreqArray_[static_cast<size_t>(hz - 1)]
                                                                   : std::string("?"));
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
    return cell;
  }
  const auto& titles = section == 0 ? forwardLigtArray_ : section == 1 ? handleLigtArray_ : splashGuardLightArray_;
  const int reg = lightRegister(section);
  if (row == 0) {
    cell->textLabel()->setText(titles[0]);
    auto s = switchOf(section);
    // Any value but 0 counts as on, although switchChanged itself writes only 0 or 1.
    s->setOn(ZVCmdMap[reg] != 0);
    cell->setAccessoryView(s);
  } else if (row == 1) {
    auto title = std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(kTitleTag));
    if (!title) {
      title = std::make_shared<UILabel>(CGRectMake(15, 8, 250, 22));
      title->setTag(kTitleTag);
      title->setFont(UIFont::systemFontOfSize(15));
      cell->contentView()->addSubview(title);
    }
    title->setText(titles[1]);
    const int16_t brightness = ZVCmdMap[reg + 1];
    auto slider = sliderOf(section);
    auto label = labelOf(section);
    slider->setValue(brightness);
    label->setText(NSString::stringWithFormat("%d%%", static_cast<int>(brightness)));
    // Adding a view that already has a parent moves it, so the light's one slider and label follow
    // the cell that now shows the row.
    cell->contentView()->addSubview(slider);
    cell->contentView()->addSubview(label);
  } else {
    cell->textLabel()->setText(titles[2]);
    const std::string mode = getLightMode(ZVCmdMap[reg + 2]);
    cell->detailTextLabel()->setText(mode.empty() ? std::string("?") : mode);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
  }
  return cell;
}

void ZVLightVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  const auto section = indexPath.section(), row = indexPath.row();
  if (section == kLights && row == 0) {
    showChoices("3");
  } else if (section >= 0 && section < kLights && row == 2) {
    showChoices(std::to_string(section));  // "0", "1", "2": one list per light
  }
}

void ZVLightVC::showChoices(const std::string& list) {
  std::vector<std::string> items;
  int64_t selected = -1;
  std::string title;
  if (list == "3") {
    items = lightFreqArray_;
    // The register counts from 1 and the list from 0; a register still at 0 gives -1, the same
    // value selected starts with.
    selected = ZVCmdMap[kFrequency] - 1;
    title = NSLocalizedString("s_light_frequency");
  } else {
    const int section = std::stoi(list);
    items = section == 0 ? forwardLightModeArray_ : section == 1 ? handleLightModeArray_ : splashGuardLightModeArray_;
    selected = ZVCmdMap[lightRegister(section) + 2];
    title = lightGroup_[static_cast<size_t>(section)];
  }
  // The sheet may outlive the screen: the weak pointer makes a late choice do nothing and keeps
  // the sheet from holding the controller.
  std::weak_ptr<ZVLightVC> weak = std::static_pointer_cast<ZVLightVC>(self());
  YxActionView::showSheetWithTitle(title, items, selected, [weak, list](uint64_t index) {
    if (auto me = weak.lock()) me->didSelectIndex(index, list);
  });
}

// ---- changes -----------------------------------------------------------------

void ZVLightVC::didSelectIndex(uint64_t index, const std::string& item) {
  if (item == "3") {
    if (index >= lightFreqArray_.size()) return;
    ZVRobotAdaptor::robotSendWriteSingleCmd(kFrequency, static_cast<short>(index + 1));
    readLights();
    return;
  }
  if (item != "0" && item != "1" && item != "2") return;
  const int section = item[0] - '0';
  const auto& modes = section == 0 ? forwardLightModeArray_ : section == 1 ? handleLightModeArray_
                                                                           : splashGuardLightModeArray_;
  const std::string text = index < modes.size() ? modes[index] : std::string();
  // The text is looked up again to get its code, and -1 covers both an index past the end and an
  // unknown text, so neither is sent.
  const int16_t code = getLightIndexFrom(text);
  if (code < 0) return;
  ZVRobotAdaptor::robotSendWriteSingleCmd(lightRegister(section) + 2, code);
  readLights();
}

void ZVLightVC::switchChanged(UISwitch* sender) {
  if (!sender) return;
  for (int section = 0; section < kLights; ++section) {
    // The sender is matched by identity, as the three switches share this one handler; a switch
    // that is none of them sends nothing.
    if (switchOf(section).get() != sender) continue;
    ZVRobotAdaptor::robotSendWriteSingleCmd(lightRegister(section), sender->isOn() ? 1 : 0);
    readLights();
    return;
  }
}

void ZVLightVC::valueChanged(UISlider* slider) {
  if (!slider) return;
  for (int section = 0; section < kLights; ++section) {
    if (sliderOf(section).get() != slider) continue;
    // The slider moves in fractions but the register takes whole percent: 49.6 becomes 50, and the
    // thumb is set back onto that value so that it agrees with the label.
    const auto brightness = static_cast<int16_t>(std::lround(slider->value()));
    slider->setValue(brightness);
    labelOf(section)->setText(NSString::stringWithFormat("%d%%", static_cast<int>(brightness)));
    ZVRobotAdaptor::robotSendWriteSingleCmd(lightRegister(section) + 1, brightness);
    readLights();
    return;
  }
}
