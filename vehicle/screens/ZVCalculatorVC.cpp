/*
 * Runs the range calculator from input to result. Choices from the sheets and the weight panel are
 * stored as indexes, a weight text and a weight factor, and the table is reloaded to show them;
 * the battery level stays in the text field until Calculate is pressed. startCalculater() then
 * checks the inputs and calls rangeFor() twice, for the typed level and for 100 %, and writes both
 * results to the header. The list order set in initDataArray() has to match the tables at the top,
 * since the stored indexes address both. Keyboard notifications move the table and the panel while
 * the screen is showing.
 */
#include "vehicle/screens/ZVCalculatorVC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/YxActionView.h"
#include "ui/ZVProgressHUD.h"
#include "vehicle/screens/ZVCalculatorHeaderView.h"

namespace {

constexpr const char* kCellIdentifier = "ZVCalculatorCell";
// Both ends are included, so the wheel gets (130 - 40) / 5 + 1 = 19 weights.
constexpr int kLowestWeight = 40, kHighestWeight = 130, kWeightStep = 5;

// Per vehicle line (Keld, Uvar, Bexa, Tessar, Pivlo): battery energy in Wh
// (single, double) and the energy used per km at a normal pace by a 70 kg rider.
struct Line {
  double single, twin, whPerKm;
};
// Indexed by the chosen vehicle, so the order must be that of typeArray_. A new vehicle needs an
// entry in both.
constexpr Line kLines[] = {{170, 340, 11}, {340, 680, 14}, {260, 520, 12}, {500, 1000, 18}, {130, 260, 9}};
// Indexed by the chosen style, in the order of speedStyleArray_. A larger factor means more energy
// per km and so a shorter range.
constexpr double kStyleFactor[] = {0.85, 1.0, 1.25};  // gentle, normal, sporty

std::shared_ptr<UIColor> orange() { return UIColor::colorWithRed(1, 102 / 255.0, 0, 1); }
std::shared_ptr<UIColor> secondary() { return UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1); }

// "75 kg" -> 75; nothing for text that does not start with a number.
std::optional<double> leadingNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  // strtod leaves end at begin when it could read no number. It also accepts "inf" and "nan",
  // which the finite check turns away.
  if (end == begin || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A whole text that is a plain decimal number (digits with at most one point).
std::optional<double> plainNumber(const std::string& text) {
  // The length cap comes before the scan, so an overlong text is refused whatever it holds.
  if (text.empty() || text.size() > 16) return std::nullopt;
  int points = 0, digits = 0;
  for (char c : text) {
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      // Signs, spaces and exponents end up here, so "-5", " 5" and "1e2" are refused and a result
      // is never negative.
      return std::nullopt;
    }
  }
  // "80", "80." and ".5" pass; "." fails for want of a digit and "1.2.3" for its second point.
  if (points > 1 || digits == 0) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

ZVCalculatorVC::ZVCalculatorVC() = default;

// Covers a controller destroyed while still observing; after viewDidDisappear() the call does
// nothing.
ZVCalculatorVC::~ZVCalculatorVC() { removeKeyboardObservers(); }

void ZVCalculatorVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("s_calc_title"));
  // Fills the lists before the table and the picker are given this controller as their data
  // source, because their row counts come from these lists.
  initDataArray();
  auto host = view();
  host->setBackgroundColor(UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1));
  const CGSize size = host->bounds().size;

  // The results stay put under the bar; the rows scroll below them.
  headerView_ = ZVCalculatorHeaderView::initWithFrame(CGRectMake(0, 64, size.width, ZVCalculatorHeaderView::kHeight));
  // The table starts where the header ends, at 64 + 110 = 174.
  tableView_ = std::make_shared<UITableView>(restingTableFrame(), UITableViewStyle::Plain);
  tableView_->setBackgroundColor(host->backgroundColor());
  tableView_->setSeparatorColor(UIColor::colorWithRed(233 / 255.0, 233 / 255.0, 233 / 255.0, 1));

  // The text field of the battery level row.
  textField_ = std::make_shared<UITextField>(CGRectMake(0, 0, 120, 34));
  // This one field lives as long as the controller and is lent to the level row's cell as its
  // accessory, so the typed text survives table reloads.
  textField_->setKeyboardType(UIKeyboardType::DecimalPad);
  textField_->setTextAlignment(NSTextAlignmentRight);
  textField_->setFont(UIFont::systemFontOfSize(15));
  textField_->setTextColor(orange());
  textField_->setPlaceholder("0 - 100");

  // Calculate, below the rows.
  auto footer = std::make_shared<UIView>(CGRectMake(0, 0, size.width, 90));
  calculateButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  calculateButton_->setFrame(CGRectMake(20, 26, size.width - 40, 44));
  calculateButton_->setBackgroundColor(UIColor::colorWithRed(62 / 255.0, 194 / 255.0, 52 / 255.0, 1));
  calculateButton_->setTitle(NSLocalizedString("s_calc_start"), UIControlStateNormal);
  calculateButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  calculateButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
  calculateButton_->layer()->setCornerRadius(22);
  // The controller owns the button and the button's handler would own the controller if it
  // captured a strong pointer, a cycle that would keep both alive. The weak pointer is locked on
  // each tap instead.
  std::weak_ptr<UIViewController> weak = self();
  calculateButton_->addTarget(this, [weak](UIControl*) {
    if (auto me = std::dynamic_pointer_cast<ZVCalculatorVC>(weak.lock())) me->startCalculater();
  }, UIControlEventTouchUpInside);
  footer->addSubview(calculateButton_);
  tableView_->setTableFooterView(footer);

  auto me = std::static_pointer_cast<ZVCalculatorVC>(self());
  // This shared_ptr form points at the interface part of this object but shares the controller's
  // ownership count, so no second owner tries to delete it.
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  textField_->setDelegate(std::shared_ptr<UITextFieldDelegate>(me, static_cast<UITextFieldDelegate*>(this)));
  host->addSubview(headerView_);
  host->addSubview(tableView_);
  // Comes last so that the dimming view and the panel are stacked above the header and the table.
  initBackgroundView();
}

void ZVCalculatorVC::initDataArray() {
  // The order is that of the Row enum, as a row number picks both its caption here and its case in
  // the switches.
  calcuDataList_ = {NSLocalizedString("s_calc_type"), NSLocalizedString("s_calc_battery"),
                    NSLocalizedString("s_calc_style"), NSLocalizedString("s_calc_weight"),
                    NSLocalizedString("s_calc_level")};
  typeArray_ = {"Keld", "Uvar", "Bexa", "Tessar", "Pivlo"};
  batteryArray_ = {NSLocalizedString("s_calc_battery_single"), NSLocalizedString("s_calc_battery_double")};
  speedStyleArray_ = {NSLocalizedString("s_calc_style_gentle"), NSLocalizedString("s_calc_style_normal"),
                      NSLocalizedString("s_calc_style_sporty")};
  // Cleared first because the loop appends; a second call would otherwise double the weights.
  tempArray_.clear();
  for (int kg = kLowestWeight; kg <= kHighestWeight; kg += kWeightStep) tempArray_.push_back(std::to_string(kg) + " kg");
  dataMutArray_.assign(calcuDataList_.size(), "");
}

// The panel takes the bottom third of the screen: at a height of 600 it starts at 400 and is 200
// high.
CGRect ZVCalculatorVC::panelFrame() const {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  return CGRectMake(screen.origin.x, screen.size.height * 2 / 3, screen.size.width, screen.size.height / 3);
}

// Builds the weight panel and the dimming view behind it once, both hidden. Later openings and
// closings only switch their hidden flags.
void ZVCalculatorVC::initBackgroundView() {
  auto host = view();
  bGView_ = std::make_shared<UIView>(host->bounds());
  bGView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
  bGView_->setHidden(true);
  std::weak_ptr<UIViewController> weak = self();
  auto tap = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* r) {
    if (auto me = std::dynamic_pointer_cast<ZVCalculatorVC>(weak.lock())) me->closeView(r);
  });
  bGView_->addGestureRecognizer(tap);
  host->addSubview(bGView_);

  popView_ = std::make_shared<UIView>(panelFrame());
  popView_->setBackgroundColor(UIColor::whiteColor());
  popView_->setHidden(true);
  const CGSize panel = popView_->bounds().size;
  // popView_ must exist by now, since segmentControl() sizes the control from its bounds. In a
  // panel 200 high the control starts at 140, which leaves the picker 132.
  auto control = segmentControl();
  // The picker fills the panel above its control.
  pickerView_ = std::make_shared<UIPickerView>(CGRectMake(0, 0, panel.width, control->frame().origin.y - 8));
  pickerView_->setClipsToBounds(true);
  auto me = std::static_pointer_cast<ZVCalculatorVC>(self());
  pickerView_->setDataSource(std::shared_ptr<UIPickerViewDataSource>(me, static_cast<UIPickerViewDataSource*>(this)));
  pickerView_->setDelegate(std::shared_ptr<UIPickerViewDelegate>(me, static_cast<UIPickerViewDelegate*>(this)));
  popView_->addSubview(pickerView_);
  popView_->addSubview(control);
  host->addSubview(popView_);
}

std::shared_ptr<UISegmentedControl> ZVCalculatorVC::segmentControl() {
  // Created on the first call and returned unchanged afterwards, so its target is added only once.
  if (panelControl_) return panelControl_;
  const CGSize panel = popView_->bounds().size;
  panelControl_ = std::make_shared<UISegmentedControl>(
      std::vector<std::string>{NSLocalizedString("Cancel"), NSLocalizedString("Sure")});
  // 0.76 of the panel's width and a quarter of its height, centred; it ends
  // 0.05 of the height above the panel's bottom edge so that all of it lies
  // inside the panel, where touches reach it.
  panelControl_->setFrame(
      CGRectMake(panel.width * 0.12, panel.height * 0.70, panel.width * 0.76, panel.height * 0.25));
  panelControl_->setBackgroundColor(UIColor::whiteColor());
  panelControl_->setTintColor(orange());
  // A momentary control keeps no segment selected, so the same button can be pressed again the
  // next time the panel opens and still report a change.
  panelControl_->setMomentary(true);
  std::weak_ptr<UIViewController> weak = self();
  panelControl_->addTarget(this, [weak](UIControl* sender) {
    // The sender is the control this target was added to, which is why the static downcast holds.
    if (auto me = std::dynamic_pointer_cast<ZVCalculatorVC>(weak.lock())) me->change(static_cast<UISegmentedControl*>(sender));
  }, UIControlEventValueChanged);
  return panelControl_;
}

void ZVCalculatorVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // Paired with the removal in viewDidDisappear(), so keyboards raised by other screens do not
  // move this one's views.
  addKeyboardObservers();
}

void ZVCalculatorVC::viewDidDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewDidDisappear(animated);
  removeKeyboardObservers();
}

void ZVCalculatorVC::addKeyboardObservers() {
  if (observing_) return;  // once, however often the screen appears
  observing_ = true;
  std::weak_ptr<UIViewController> weak = self();
  auto* center = NSNotificationCenter::defaultCenter();
  center->addObserver(this, UIKeyboardWillShowNotification, [weak](const NSNotification& n) {
    if (auto me = std::dynamic_pointer_cast<ZVCalculatorVC>(weak.lock())) me->keyboardWillShow(n);
  });
  center->addObserver(this, UIKeyboardWillHideNotification, [weak](const NSNotification& n) {
    if (auto me = std::dynamic_pointer_cast<ZVCalculatorVC>(weak.lock())) me->keyboardWillHidden(n);
  });
}

void ZVCalculatorVC::removeKeyboardObservers() {
  if (!observing_) return;
  // Clearing the flag lets the next appearance register again.
  observing_ = false;
  NSNotificationCenter::defaultCenter()->removeObserver(this, UIKeyboardWillShowNotification);
  NSNotificationCenter::defaultCenter()->removeObserver(this, UIKeyboardWillHideNotification);
}

// Everything below the header: on a screen 568 high the table starts at 174 and is 394 high.
CGRect ZVCalculatorVC::restingTableFrame() const {
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  const CGFloat top = 64 + ZVCalculatorHeaderView::kHeight;
  return CGRectMake(0, top, size.width, size.height - top);
}

void ZVCalculatorVC::keyboardWillShow(const NSNotification& notification) {
  // Both views are made in viewDidLoad(); before that there is nothing to move.
  if (!textField_ || !tableView_) return;
  // value() throws on JSON that is not an object, hence the check. A missing object or key passes
  // a null value on.
  const CGRect keyboard = zv::rectFromUserInfo(notification.userInfo.is_object()
                                                   ? notification.userInfo.value(UIKeyboardFrameEndUserInfoKey, nlohmann::json())
                                                   : nlohmann::json());
  // The rows end at the keyboard and scroll so that the level row and
  // Calculate show; the results stay in view above them. Only a short screen
  // lets the rows take the results' captions.
  const CGRect resting = restingTableFrame();
  const auto footer = tableView_->tableFooterView();
  const CGFloat rowsEnd = footer ? footer->frame().origin.y : tableView_->contentSize().height;
  // The bottom of Calculate in content coordinates plus a margin of 6. If the footer starts after
  // five rows of 50, this is 250 + 70 + 6 = 326.
  const CGFloat buttonEnd = rowsEnd + (calculateButton_ ? CGRectGetMaxY(calculateButton_->frame()) : 0) + 6;
  // The height from the top of the last row, the level row, to just below the button: 326 - 200 =
  // 126 in that example.
  const CGFloat needed = buttonEnd - (rowsEnd - kRowHeight);
  // The table keeps its resting top if the needed height fits above the keyboard, else it moves
  // up, but not past the bar at 64. With the keyboard at 352 the limit is 226, so the top stays
  // 174; with it at 264 the limit is 138 and the top becomes 138.
  const CGFloat top = std::max<CGFloat>(64, std::min(resting.origin.y, keyboard.origin.y - needed));
  CGRect frame = resting;
  frame.origin.y = top;
  frame.size.height = std::max<CGFloat>(0, keyboard.origin.y - top);
  tableView_->setFrame(frame);
  // Scrolls just far enough for the button's end to meet the table's bottom. A table from 174 to
  // 352 is 178 high, so the offset is 326 - 178 = 148; content that already fits gives 0.
  const CGFloat offset = std::max<CGFloat>(0, buttonEnd - frame.size.height);
  tableView_->setContentOffset(CGPointMake(0, offset), false);
  // The total distance the rows moved up: the scroll plus the shift of the table's top. For the
  // keyboard at 264 that is 200 + 36 = 236.
  delta_ = offset + (resting.origin.y - top);
  // The panel rides above the keyboard while it is up.
  CGRect panel = popView_->frame();
  panel.origin.y = keyboard.origin.y - panel.size.height;
  popView_->setFrame(panel);
}

// Undoes keyboardWillShow() from the resting frames rather than from delta_, so repeated show
// notifications cannot add up. The table returns to its top, not to an earlier scroll position.
void ZVCalculatorVC::keyboardWillHidden(const NSNotification&) {
  popView_->setFrame(panelFrame());
  delta_ = 0;
  tableView_->setFrame(restingTableFrame());
  tableView_->setContentOffset(CGPointZero, false);
}

void ZVCalculatorVC::touchesBegan(const UITouchSet&, const UIEvent*) {
  view()->endEditing(true);
  removeBackgroungView();
}

// An empty result means that nothing has been chosen yet. The indexes start at -1, which pick()
// turns into an empty string, and the weight counts only once it was confirmed.
std::string ZVCalculatorVC::choiceText(int64_t row) const {
  auto pick = [](const std::vector<std::string>& list, int64_t i) {
    return i >= 0 && i < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(i)] : std::string();
  };
  switch (row) {
    case RowType: return pick(typeArray_, keldType_);
    case RowBattery: return pick(batteryArray_, sheeetIndexBattery_);
    case RowStyle: return pick(speedStyleArray_, sheetIndexStyle_);
    case RowWeight: return isTempSure_ ? pickStr_ : std::string();
    default: return "";
  }
}

int64_t ZVCalculatorVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(calcuDataList_.size());
}

std::shared_ptr<UITableViewCell> ZVCalculatorVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                               NSIndexPath indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
  // Value1 cells have the second label at the right that carries the choice.
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, kCellIdentifier);
  const int64_t row = indexPath.row();
  cell->textLabel()->setText(row >= 0 && row < static_cast<int64_t>(calcuDataList_.size())
                                 ? calcuDataList_[static_cast<size_t>(row)]
                                 : "");
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(15));
  // Both branches set the accessory, its type and the selection style, because a reused cell may
  // come from the other kind of row and would keep its text field or arrow.
  if (row == RowLevel) {
    cell->detailTextLabel()->setText("");
    cell->setAccessoryView(textField_);
    cell->setAccessoryType(UITableViewCellAccessoryType::None);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
  } else {
    const std::string chosen = choiceText(row);
    cell->detailTextLabel()->setText(chosen.empty() ? NSLocalizedString("s_calc_choose") : chosen);
    cell->detailTextLabel()->setTextColor(chosen.empty() ? secondary() : orange());
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Default);
  }
  cell->setNeedsLayout();  // a reused cell sizes its labels for the new texts
  return cell;
}

CGFloat ZVCalculatorVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

void ZVCalculatorVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  // Ends editing before a sheet or the panel opens, so the keyboard does not cover them. The level
  // row takes the focus back below.
  view()->endEditing(true);
  switch (indexPath.row()) {
    case RowType:
    case RowBattery:
    case RowStyle: popSheetWithIndexPath(indexPath); break;
    case RowWeight: popViewWithIndexPath(indexPath); break;
    case RowLevel: textField_->becomeFirstResponder(); break;
    default: break;
  }
}

void ZVCalculatorVC::popSheetWithIndexPath(NSIndexPath indexPath) {
  const int64_t row = indexPath.row();
  const std::vector<std::string>* items = nullptr;
  // Stays -1 while the row has no choice yet, so that the sheet is told of no selected entry.
  int64_t selected = -1;
  switch (row) {
    case RowType: items = &typeArray_, selected = keldType_; break;
    case RowBattery: items = &batteryArray_, selected = sheeetIndexBattery_; break;
    case RowStyle: items = &speedStyleArray_, selected = sheetIndexStyle_; break;
    default: return;
  }
  std::weak_ptr<UIViewController> weak = self();
  YxActionView::showSheetWithTitle(calcuDataList_[static_cast<size_t>(row)], *items, selected,
                                   [weak, row](uint64_t index) {
                                     if (auto me = std::dynamic_pointer_cast<ZVCalculatorVC>(weak.lock()))
                                       me->PopSheetSelectIndex(static_cast<int64_t>(index), row);
                                   });
}

// Stores the sheet's answer for the row given in item. An index outside that row's list is dropped
// and the earlier choice stays.
void ZVCalculatorVC::PopSheetSelectIndex(int64_t index, int64_t item) {
  auto within = [index](const std::vector<std::string>& list) {
    return index >= 0 && index < static_cast<int64_t>(list.size());
  };
  switch (item) {
    case RowType:
      if (within(typeArray_)) keldType_ = static_cast<int32_t>(index);
      break;
    case RowBattery:
      if (within(batteryArray_)) sheeetIndexBattery_ = index;
      break;
    case RowStyle:
      if (within(speedStyleArray_)) sheetIndexStyle_ = index;
      break;
    default: return;
  }
  // Shows the new choice in its row. The header keeps its earlier results until Calculate is
  // pressed.
  if (tableView_) tableView_->reloadData();
}

void ZVCalculatorVC::popViewWithIndexPath(NSIndexPath indexPath) {
  indexPath_ = indexPath.row();
  pickerView_->reloadAllComponents();
  // Start at the confirmed weight, else at 70 kg.
  int64_t row = std::find(tempArray_.begin(), tempArray_.end(), "70 kg") - tempArray_.begin();
  // Without a confirmed weight the wheel opens on "70 kg", entry (70 - 40) / 5 = 6.
  if (isTempSure_) {
    auto it = std::find(tempArray_.begin(), tempArray_.end(), pickStr_);
    if (it != tempArray_.end()) row = it - tempArray_.begin();
  }
  // find() returns the end when the text is absent, which gives a row equal to the size; the wheel
  // then opens on the first entry.
  if (row >= static_cast<int64_t>(tempArray_.size())) row = 0;
  pickedRow_ = row;
  pickerView_->selectRow(row, 0, false);
  bGView_->setHidden(false);
  popView_->setHidden(false);
  // The order matters: the dimming view goes to the front first and the panel after it, so the
  // panel lies on top and receives its own touches.
  view()->bringSubviewToFront(bGView_);
  view()->bringSubviewToFront(popView_);
}

void ZVCalculatorVC::change(UISegmentedControl* control) {
  if (!control) return;
  // Segment 1 is "Sure" and takes over the wheel's row. "Cancel" skips this block, so the last
  // confirmed weight and factor remain.
  if (control->selectedSegmentIndex() == 1) {
    const int64_t row = pickerView_->selectedRowInComponent(0);
    if (row >= 0 && row < static_cast<int64_t>(tempArray_.size())) {
      pickStr_ = tempArray_[static_cast<size_t>(row)];
      isTempSure_ = true;
      // The number is read back from the row's text: "85 kg" gives 1 + 0.006 * 15 = 1.09 and "40
      // kg" gives 0.82. An unreadable text would count as 70 kg, a factor of 1.
      ratio_ = 1 + 0.006 * (leadingNumber(pickStr_).value_or(70) - 70);
    }
  }
  removeBackgroungView();
  if (tableView_) tableView_->reloadData();
}

// Hides the views without destroying them, so popViewWithIndexPath() can show them again.
void ZVCalculatorVC::removeBackgroungView() {
  if (bGView_) bGView_->setHidden(true);
  if (popView_) popView_->setHidden(true);
}

void ZVCalculatorVC::closeView(UIGestureRecognizer*) {
  view()->endEditing(true);
  removeBackgroungView();
}

std::optional<double> ZVCalculatorVC::rangeFor(int64_t type, int64_t battery, int64_t style, double ratio,
                                               double level) {
  // The limits come from the table sizes, so a new entry there widens the checks below with it.
  // The battery index is limited to the two energies in Line.
  constexpr auto kLineCount = static_cast<int64_t>(std::size(kLines));
  constexpr auto kStyleCount = static_cast<int64_t>(std::size(kStyleFactor));
  if (type < 0 || type >= kLineCount || battery < 0 || battery > 1 || style < 0 || style >= kStyleCount) return {};
  // The finite checks are needed because comparisons with NaN are false, so a NaN would slip past
  // the range tests.
  if (!std::isfinite(ratio) || ratio <= 0 || !std::isfinite(level) || level < 0 || level > 100) return {};
  const Line& line = kLines[type];
  // The first vehicle ridden sportily at a factor of 1.09 uses 11 * 1.25 * 1.09 = 14.99 Wh per km.
  const double use = line.whPerKm * kStyleFactor[style] * ratio;
  if (!(use > 0)) return {};
  // With the double battery that makes 340 / 14.99 = 22.7 km on a full charge, and 18.1 km at a
  // level of 80.
  const double range = (battery == 0 ? line.single : line.twin) / use * level / 100;
  return std::isfinite(range) ? std::optional<double>(range) : std::nullopt;
}

void ZVCalculatorVC::startCalculater() {
  view()->endEditing(true);
  // The choices are checked before the level, and a missing one leaves both results as they were.
  if (keldType_ < 0 || sheeetIndexBattery_ < 0 || sheetIndexStyle_ < 0 || !isTempSure_) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_calc_choose_all"));
    return;
  }
  const std::string typed = textField_ ? textField_->text() : "";
  if (typed.empty()) {
    // A missing or invalid level resets only the left number, the one that depends on it. The
    // right one keeps its last value.
    headerView_->leftNumber()->setText("0");
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_calc_level_empty"));
    return;
  }
  const auto level = plainNumber(typed);
  // Only the upper limit needs a test, since plainNumber() accepts no sign.
  if (!level || *level > 100) {
    headerView_->leftNumber()->setText("0");
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_calc_level_invalid"));
    return;
  }
  const auto left = rangeFor(keldType_, sheeetIndexBattery_, sheetIndexStyle_, ratio_, *level);
  const auto right = rangeFor(keldType_, sheeetIndexBattery_, sheetIndexStyle_, ratio_, 100);
  auto show = [](const std::optional<double>& km) {
    // One decimal, so 10.83 shows as "10.8". No result and a range of zero both show as a plain
    // "0".
    return km && *km > 0 ? NSString::stringWithFormat("%.1f", *km) : std::string("0");
  };
  headerView_->leftNumber()->setText(show(left));
  headerView_->rightNumber()->setText(show(right));
}

int64_t ZVCalculatorVC::numberOfComponentsInPickerView(UIPickerView*) { return 1; }

int64_t ZVCalculatorVC::pickerViewNumberOfRowsInComponent(UIPickerView*, int64_t) {
  return static_cast<int64_t>(tempArray_.size());
}

std::string ZVCalculatorVC::pickerViewTitleForRow(UIPickerView*, int64_t row, int64_t) {
  // A row outside the list gives an empty title instead of reading past the end.
  return row >= 0 && row < static_cast<int64_t>(tempArray_.size()) ? tempArray_[static_cast<size_t>(row)] : "";
}

CGFloat ZVCalculatorVC::pickerViewRowHeightForComponent(UIPickerView* pickerView, int64_t) {
  // A quarter of the picker's height, so the rows scale with the panel and about four fit.
  return pickerView->bounds().size.height / 4;
}

std::shared_ptr<UIView> ZVCalculatorVC::pickerViewViewForRow(UIPickerView* pickerView, int64_t row, int64_t forComponent,
                                                             const std::shared_ptr<UIView>&) {
  // Makes a new label on each request and ignores the view offered for reuse, so no old text or
  // style needs resetting.
  auto label = std::make_shared<UILabel>(CGRectZero);
  label->setTextColor(orange());
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setFont(UIFont::systemFontOfSize(24));
  // Takes the text from the title method, so the bounds check and the wording stay in one place.
  label->setText(pickerViewTitleForRow(pickerView, row, forComponent));
  return label;
}

void ZVCalculatorVC::pickerViewDidSelectRow(UIPickerView*, int64_t row, int64_t) { pickedRow_ = row; }

// Judges a single edit before it is applied. Whether the whole text is a number is decided by
// plainNumber() when Calculate is pressed.
bool ZVCalculatorVC::textField(UITextField* field, NSRange range, const std::string& replacement) {
  for (char c : replacement)
    if (!(c >= '0' && c <= '9') && c != '.') return false;
  const auto length = static_cast<int64_t>(field ? field->text().size() : 0);
  // Works out the length after the edit: replacing one of five characters by two gives 5 - 1 + 2 =
  // 6 and is refused. A deletion has an empty replacement, so it skips the character test and only
  // shortens the text.
  return length - static_cast<int64_t>(range.length) + static_cast<int64_t>(replacement.size()) <= 5;
}

bool ZVCalculatorVC::textFieldShouldReturn(UITextField* field) {
  // Giving up the focus dismisses the keyboard; the level is not calculated until the button is
  // pressed.
  if (field) field->resignFirstResponder();
  return true;
}
