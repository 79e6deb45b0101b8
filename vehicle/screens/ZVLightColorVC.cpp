/*
 * Shows the colour light from the register mirror ZVCmdMap and turns touches into register writes.
 * Ring, presets and slider all end in setHSV, while switch, style and mode write one register
 * each. Each of these writes is followed by readColour, and the reply arrives in
 * ZVLightColorReadInfor, which redraws from the mirror. Replies are observed from viewDidAppear
 * until viewWillDisappear, so nothing is redrawn while the style list covers the screen.
 * viewDidLoad must have run first, because the drawing methods use its views without checking
 * them.
 */
#include "vehicle/screens/ZVLightColorVC.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIButton.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/YxActionView.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVLightStyleVC.h"
#include "vehicle/screens/ZVSettingsPage.h"
#include "vehicle/screens/ZVTutorialViews.h"
#include "vehicle/screens/ZVVehicleReplies.h"

namespace {

// The one vehicle type that gets three rows instead of four; its table has no brightness row.
constexpr int kTessar = 3;
constexpr CGFloat kClosedHeight = 40;
constexpr CGFloat kRowPitch = 60;  // the table's height per row
constexpr CGFloat kRowHeight = 50;
constexpr CGFloat kPickerSide = 250;
constexpr CGFloat kPresetSide = 44;
constexpr double kPickQuiet = 1.0;  // seconds after a pick in which read-backs leave the ring alone
// Matched by index with kPresetHues, so a change of order here needs the same change there.
const char* const kPresetNames[4] = {"s_colour_red", "s_colour_orange", "s_colour_green", "s_colour_cyan"};
// The position in this list is the number written to kStyle and read back from it, so reordering
// the entries would name the wrong style.
const char* const kStyleKeys[ZVLightColorVC::kStyleCount] = {"s_style_steady", "s_style_rainbow", "s_style_meteor",
                                                             "s_style_pulse",  "s_style_rhythm",  "s_style_gradient"};

// Rounds a hue of 0 to 1 to whole degrees from 0 to 359. The remainder folds the top end back onto
// red: 1.0 gives 360, which becomes 0, just as 0.999 does.
int hueDegrees(double hue) { return static_cast<int>(std::lround(hue * 360)) % 360; }

}  // namespace

// Also ends the observation for a screen that is destroyed without having gone through
// viewWillDisappear.
ZVLightColorVC::~ZVLightColorVC() { ZVStopObservingVehicleReplies(this); }

std::vector<std::string> ZVLightColorVC::styles() {
  std::vector<std::string> out;
  for (const char* key : kStyleKeys) out.push_back(NSLocalizedString(key));
  return out;
}

// Brightness is the last row, index 3, so a count of three drops it without moving the others.
int32_t ZVLightColorVC::rowCountForType(int64_t type) { return type == kTessar ? 3 : 4; }

// Row 0, the switch, is left out. With four rows the result is 1, 2, 3, for the Tessar 1, 2; the
// test against rows keeps the paths valid if the caller's count is smaller than the type suggests.
NSIndexPathArray ZVLightColorVC::rowsToReloadOnOpen(int64_t type, int32_t rows) {
  NSIndexPathArray paths;
  const int last = type == kTessar ? 2 : 3;
  for (int row = 1; row <= last && row < rows; ++row) paths.push_back(NSIndexPath::indexPathForRow(row, 0));
  return paths;
}

std::shared_ptr<UIButton> ZVLightColorVC::presetButton(int index) const {
  return index >= 0 && index < 4 ? btn_[index] : nullptr;
}
std::shared_ptr<UIImageView> ZVLightColorVC::presetImage(int index) const {
  return index >= 0 && index < 4 ? imageView_[index] : nullptr;
}
std::shared_ptr<UILabel> ZVLightColorVC::presetLabel(int index) const {
  return index >= 0 && index < 4 ? lab_[index] : nullptr;
}

// ---- building ----------------------------------------------------------------

void ZVLightColorVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  navigationItem()->setTitle(NSLocalizedString("s_more_light"));
  // The row count comes before any layout, since the header's height and layoutTable are both
  // worked out from it.
  c_k_ = rowCountForType(gRobotType.load());
  lightMode_ = ZVRobotAdaptor::lightMode();
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  const CGFloat width = screen.width;
  auto me = std::static_pointer_cast<ZVLightColorVC>(self());
  // The handlers below are held by controls that this screen owns. Capturing a strong pointer in
  // them would make a cycle and keep the screen alive for good, so each one locks this weak
  // pointer first.
  std::weak_ptr<ZVLightColorVC> weak = me;

  picker_ = std::make_shared<ZVColorPickerView>(CGRectMake((width - kPickerSide) / 2, 84, kPickerSide, kPickerSide));
  // The pointer shares ownership with me but points at the delegate base, which lies at another
  // address inside the object because of the multiple inheritance. The table's data source and
  // delegate are passed in the same way.
  picker_->setDelegate(std::shared_ptr<ZVColorPickerViewDelegate>(me, static_cast<ZVColorPickerViewDelegate*>(this)));
  view()->addSubview(picker_);

  // Four presets in a row under the ring: a disc of the colour, a tick on
  // the chosen one, its name below.
  const CGFloat gap = (width - 4 * kPresetSide) / 5;
  // Five equal gaps surround the four discs. On a width of 375 the gap is (375 - 176) / 5 = 39.8,
  // so the discs start at 39.8, 123.6, 207.4 and 291.2 and leave 39.8 at the right edge.
  for (int i = 0; i < 4; ++i) {
    const CGFloat x = gap + i * (kPresetSide + gap);
    auto b = UIButton::buttonWithType(UIButtonType::Custom);
    b->setFrame(CGRectMake(x, 356, kPresetSide, kPresetSide));
    // buttonAction gets the preset's index back by subtracting 100.
    b->setTag(100 + i);
    b->layer()->setCornerRadius(kPresetSide / 2);
    b->layer()->setBorderWidth(2);
    b->layer()->setBorderColor(CGColor{1, 1, 1, 1});
    b->addTarget(this, [weak](UIControl* c) {
      if (auto s = weak.lock()) s->buttonAction(static_cast<UIButton*>(c));
    }, UIControlEventTouchUpInside);
    view()->addSubview(b);
    btn_[i] = b;

    auto tick = std::make_shared<UIImageView>(CGRectMake(x + 10, 366, 24, 24));
    tick->setImage(UIImage::imageNamed("zvlight_selected"));
    tick->setHidden(true);
    // The tick lies on top of the disc, so it has to let touches through for a tap on its middle
    // to reach the button.
    tick->setUserInteractionEnabled(false);
    view()->addSubview(tick);
    imageView_[i] = tick;

    auto label = std::make_shared<UILabel>(CGRectMake(x - 14, 404, kPresetSide + 28, 18));
    label->setText(NSLocalizedString(kPresetNames[i]));
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setTextColor(ZVStyle::secondaryText());
    view()->addSubview(label);
    lab_[i] = label;
  }

  // Behind the open table: dims the screen; a tap there closes the table.
  recognizerBackgroungView_ = std::make_shared<UIView>(CGRectMake(0, 0, width, screen.height));
  recognizerBackgroungView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
  recognizerBackgroungView_->setHidden(true);
  auto tap = std::make_shared<UITapGestureRecognizer>();
  tap->addTarget(this, [weak](UIGestureRecognizer*) {
    if (auto s = weak.lock()) s->setTableOpen(false, true);
  });
  recognizerBackgroungView_->addGestureRecognizer(tap);
  // Added after the ring and presets but before the table, so it covers the former and leaves the
  // open table bright and touchable.
  view()->addSubview(recognizerBackgroungView_);

  setTable_ = std::make_shared<UITableView>(CGRectZero, UITableViewStyle::Plain);
  setTable_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  setTable_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  setTable_->setScrollEnabled(false);
  setTable_->setSeparatorColor(ZVStyle::separator());
  setTable_->setBackgroundColor(UIColor::whiteColor());
  setTable_->layer()->setShadowOpacity(0.15);
  setTable_->layer()->setShadowRadius(4);
  setTable_->layer()->setShadowOffset(CGSizeMake(0, -1));
  // The header is the strip that shows while the table is closed.
  const CGFloat headerHeight = c_k_ * (kRowPitch - kRowHeight);
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, width, headerHeight));
  header->setBackgroundColor(UIColor::whiteColor());
  auto title = std::make_shared<UILabel>(CGRectMake(16, 0, width - 80, headerHeight));
  title->setText(NSLocalizedString("s_light_settings"));
  title->setFont(UIFont::systemFontOfSize(15));
  title->setTextColor(ZVStyle::brandTeal());
  // The title opens and closes the panel as its arrow does.
  title->setUserInteractionEnabled(true);
  auto titleTap = std::make_shared<UITapGestureRecognizer>();
  titleTap->addTarget(this, [weak](UIGestureRecognizer*) {
    if (auto s = weak.lock()) s->setTableOpen(!s->isTableOpen(), true);
  });
  title->addGestureRecognizer(titleTap);
  header->addSubview(title);
  setBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
  setBtn_->setFrame(CGRectMake(width - 52, (headerHeight - 36) / 2, 36, 36));
  setBtn_->setImage(UIImage::imageNamed("zvlight_arrow"), UIControlStateNormal);
  setBtn_->addTarget(this, [weak](UIControl* c) {
    if (auto s = weak.lock()) s->setTableBtnAction(static_cast<UIButton*>(c));
  }, UIControlEventTouchUpInside);
  header->addSubview(setBtn_);
  setTable_->setTableHeaderView(header);
  setTable_->setTableFooterView(std::make_shared<UIView>(CGRectZero));
  view()->addSubview(setTable_);

  SwipeGestureRecognizer_ = std::make_shared<UISwipeGestureRecognizer>();
  SwipeGestureRecognizer_->setDirection(UISwipeGestureRecognizerDirectionUp);
  SwipeGestureRecognizer_->addTarget(this, [weak](UIGestureRecognizer* r) {
    if (auto s = weak.lock()) s->swipeGesturTarget(static_cast<UISwipeGestureRecognizer*>(r));
  });
  // The upward swipe is on the whole page because the closed table is a narrow strip; the downward
  // one is on the table itself.
  view()->addGestureRecognizer(SwipeGestureRecognizer_);
  tableViewSwipe_ = std::make_shared<UISwipeGestureRecognizer>();
  tableViewSwipe_->setDirection(UISwipeGestureRecognizerDirectionDown);
  tableViewSwipe_->addTarget(this, [weak](UIGestureRecognizer* r) {
    if (auto s = weak.lock()) s->swipeGesturTarget(static_cast<UISwipeGestureRecognizer*>(r));
  });
  setTable_->addGestureRecognizer(tableViewSwipe_);
  // With swipe-back off, a swipe to the right is the other way back.
  popSwipe_ = std::make_shared<UISwipeGestureRecognizer>();
  popSwipe_->setDirection(UISwipeGestureRecognizerDirectionRight);
  popSwipe_->addTarget(this, [weak](UIGestureRecognizer*) {
    if (auto s = weak.lock()) s->goBackAction();
  });
  view()->addGestureRecognizer(popSwipe_);

  brightnessSlider_ = std::make_shared<UISlider>(CGRectMake(width * 0.42, 10, width * 0.5, 30));
  // Starts at 1, the same lower limit the drawing and picking code puts on brightness.
  brightnessSlider_->setMinimumValue(1);
  brightnessSlider_->setMaximumValue(255);
  // Reports once when the thumb is released, so a drag does not send a write for every step.
  brightnessSlider_->setContinuous(false);
  brightnessSlider_->setMinimumTrackTintColor(ZVStyle::brandTeal());
  brightnessSlider_->setThumbTintColor(ZVStyle::brandTeal());
  brightnessSlider_->addTarget(this, [weak](UIControl*) {
    auto s = weak.lock();
    if (!s) return;
    // Hue and saturation come from the ring as it stands, so the slider changes brightness alone.
    s->setHSV(s->picker_->color(), static_cast<uint8_t>(std::lround(s->brightnessSlider_->value())));
  }, UIControlEventValueChanged);
  lightSwitch_ = ZVSettingSwitch(this, &ZVLightColorVC::swichAction);

  // Comes last because it places the table, turns the arrow and fades the backdrop, all of which
  // must exist by now.
  layoutTable(false);
}

void ZVLightColorVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // Swipe-back belongs to the navigation controller and is shared with the other screens, so
  // viewWillDisappear has to turn it on again.
  zv::tutorial::setDragBack(navigationController(), false);
  // The discs must have their colours before a tap, since buttonAction sends the button's
  // background colour.
  InitBtnColor();
}

void ZVLightColorVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  zv::tutorial::setDragBack(navigationController(), false);
  // The mirror's present values are drawn first, so the screen has content while the read is still
  // under way.
  InitPickerColor();
  InitBtn_PickerColor();
  setTable_->reloadData();
  readColour();
  ZVObserveVehicleReplies(this, &ZVLightColorVC::ZVLightColorReadInfor);
}

void ZVLightColorVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  zv::tutorial::setDragBack(navigationController(), true);
  ZVStopObservingVehicleReplies(this);
}

// One read covers the five registers from kHue to kStyle at two bytes each: 2 * (0x9E - 0x9A + 1)
// = 10. Everything this screen shows lies in that range.
void ZVLightColorVC::readColour() { ZVRobotAdaptor::robotSendReadCmd(kHue, 2 * (kStyle - kHue + 1)); }

void ZVLightColorVC::ZVLightColorReadInfor() {
  // A reply soon after a pick may still carry the earlier colour and would make the ring jump back
  // under the finger. After a pick at 100.0 s, a reply at 100.4 s leaves ring and ticks alone and
  // one at 101.2 s redraws them. The table is refreshed either way.
  if (NSDate::date().timeIntervalSince1970() - lastPickTime_ > kPickQuiet) {
    InitPickerColor();
    InitBtn_PickerColor();
  }
  setTable_->reloadData();
}

// ---- colours -----------------------------------------------------------------

void ZVLightColorVC::InitBtnColor() {
  for (int i = 0; i < 4; ++i) {
    if (btn_[i]) btn_[i]->setBackgroundColor(UIColor::colorWithHue(kPresetHues[i], 1, 1, 1));
  }
}

void ZVLightColorVC::InitPickerColor() {
  // The clamp keeps a register value outside the circle from producing a hue outside 0 to 1.
  const double hue = std::clamp<int>(ZVCmdMap[kHue], 0, 359) / 360.0;
  // Saturation is in the low byte, brightness in the high byte: 0x80FF means saturation 255 and
  // brightness 128. It is read unsigned because a brightness of 128 or more sets the top bit, and
  // shifting a negative number would give a negative brightness.
  const auto sv = ZVCmdMap.u16(kSatValue);
  picker_->setColor(UIColor::colorWithHue(hue, (sv & 0xFF) / 255.0, std::max(1, sv >> 8) / 255.0, 1));
  picker_->layoutIfNeeded();
}

// Finds the preset within two degrees of the hue, or -1. The tolerance absorbs rounding between
// ring and register, and the presets are far enough apart that two cannot match.
int64_t ZVLightColorVC::presetForHue(double hue) const {
  const int degrees = hueDegrees(hue);
  for (int i = 0; i < 4; ++i) {
    const int d = std::abs(hueDegrees(kPresetHues[i]) - degrees);
    // Takes the shorter way round the circle: 359 against red at 0 differs by 359 one way but by 1
    // the other, so it counts as red.
    if (std::min(d, 360 - d) <= 2) return i;
  }
  return -1;
}

void ZVLightColorVC::InitBtn_PickerColor() {
  const int64_t preset = presetForHue(std::clamp<int>(ZVCmdMap[kHue], 0, 359) / 360.0);
  selectedBtn_ = preset >= 0 ? btn_[preset] : nullptr;
  buttonImgAndLabColor(preset);
}

// An index that fits no preset, such as the -1 of presetForHue, clears all ticks and highlights.
void ZVLightColorVC::buttonImgAndLabColor(int64_t index) {
  for (int i = 0; i < 4; ++i) {
    const bool chosen = i == index;
    imageView_[i]->setHidden(!chosen);
    lab_[i]->setTextColor(chosen ? ZVStyle::brandTeal() : ZVStyle::secondaryText());
  }
  selectedImg_ = index >= 0 && index < 4 ? imageView_[index]->image() : nullptr;
  slectedLab_ = index >= 0 && index < 4 ? lab_[index] : nullptr;
}

void ZVLightColorVC::buttonAction(UIButton* button) {
  if (!button) return;
  const int64_t index = button->tag() - 100;
  if (index < 0 || index >= 4) return;
  selectedBtn_ = btn_[index];
  buttonImgAndLabColor(index);
  picker_->updateCurrentColor(button->backgroundColor());
  // Starts the quiet second before the write, so that the reply to setHSV's own read already falls
  // within it.
  lastPickTime_ = NSDate::date().timeIntervalSince1970();
  // Brightness is kept from the mirror, because the preset's own is full. At least 1 is sent, so
  // choosing a colour cannot send a brightness of zero.
  setHSV(button->backgroundColor(), static_cast<uint8_t>(std::max(1, ZVCmdMap.u16(kSatValue) >> 8)));
}

void ZVLightColorVC::ZVColorPickerViewDidSelectColor(ZVColorPickerView*, const std::shared_ptr<UIColor>& color) {
  lastPickTime_ = NSDate::date().timeIntervalSince1970();
  // A colour picked by hand close to a preset ticks that preset; any other colour removes the
  // tick.
  const int64_t preset = presetForHue(ZVColorPickerView::hueOf(color));
  selectedBtn_ = preset >= 0 ? btn_[preset] : nullptr;
  buttonImgAndLabColor(preset);
  setHSV(color, static_cast<uint8_t>(std::max(1, ZVCmdMap.u16(kSatValue) >> 8)));
}

// Packs the colour into kHue and kSatValue and writes both together. The brightness inside the
// colour is ignored in favour of value. Hue 190, full saturation and value 128 give sv = 0x80FF
// and the bytes BE 00 FF 80, low byte first.
void ZVLightColorVC::setHSV(const std::shared_ptr<UIColor>& color, uint8_t value) {
  if (!color) return;
  CGFloat h = 0, s = 0, v = 0, a = 0;
  color->getHue(&h, &s, &v, &a);
  const int degrees = hueDegrees(h);
  const int saturation = static_cast<int>(std::lround(std::clamp<CGFloat>(s, 0, 1) * 255));
  const uint16_t sv = static_cast<uint16_t>(saturation | (value << 8));
  // A drag reports every move; only a new hue or brightness goes out.
  if (degrees == lastSentHue_ && sv == ZVCmdMap.u16(kSatValue)) return;
  lastSentHue_ = degrees;
  const char bytes[4] = {static_cast<char>(degrees & 0xFF), static_cast<char>(degrees >> 8),
                         static_cast<char>(sv & 0xFF), static_cast<char>(sv >> 8)};
  ZVRobotAdaptor::robotSendWriteMoreCmd(kHue, 2, bytes);
  readColour();
}

// ---- the sliding table -------------------------------------------------------

void ZVLightColorVC::layoutTable(bool open) {
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  const CGFloat height = c_k_ * kRowPitch;
  setTable_->setFrame(CGRectMake(0, open ? screen.height - height : screen.height - kClosedHeight, screen.width, height));
  setBtn_->setTransform(open ? CGAffineTransformMakeRotation(std::numbers::pi) : CGAffineTransformIdentity);
  recognizerBackgroungView_->setAlpha(open ? 1 : 0);
}

void ZVLightColorVC::setTableOpen(bool open, bool animated) {
  // Swipes, backdrop taps, title and arrow all arrive here, so a request for the present state
  // must do nothing.
  if (open == tableOpen_) return;
  tableOpen_ = open;
  // Unhidden before the animation starts, otherwise its fade-in would not be seen.
  if (open) recognizerBackgroungView_->setHidden(false);
  std::weak_ptr<ZVLightColorVC> weak = std::static_pointer_cast<ZVLightColorVC>(self());
  UIView::animateWithDuration(animated ? 0.3 : 0, [weak, open] {
    if (auto me = weak.lock()) me->layoutTable(open);
  }, [weak](bool) {
    auto me = weak.lock();
    // The state is checked again because the table may have been reopened while it was sliding
    // down; hiding the backdrop then would leave the open table without it.
    if (me && !me->tableOpen_) me->recognizerBackgroungView_->setHidden(true);
  });
  if (open) {
    setTable_->reloadRowsAtIndexPaths(rowsToReloadOnOpen(gRobotType.load(), c_k_), UITableViewRowAnimation::Fade);
  }
}

void ZVLightColorVC::setTableBtnAction(UIButton*) { setTableOpen(!tableOpen_, true); }

void ZVLightColorVC::swipeGesturTarget(UISwipeGestureRecognizer* swipe) {
  if (!swipe) return;
  // The direction is a set of bits, so it is tested with a mask; both vertical recognizers share
  // this handler.
  if (swipe->direction() & UISwipeGestureRecognizerDirectionUp) setTableOpen(true, true);
  if (swipe->direction() & UISwipeGestureRecognizerDirectionDown) setTableOpen(false, true);
}

// Refreshes the style row alone, taking its text from the mirror.
void ZVLightColorVC::reloadData() {
  if (c_k_ > 1) setTable_->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(1, 0)}, UITableViewRowAnimation::Fade);
}

int64_t ZVLightColorVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return c_k_; }

CGFloat ZVLightColorVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

std::shared_ptr<UITableViewCell> ZVLightColorVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                               NSIndexPath indexPath) {
  const auto row = indexPath.row();
  // Each row has its own reuse identifier, so a cell holding the switch or the slider does not
  // come back for another row.
  const std::string identifier = "row" + std::to_string(row);
  auto cell = tableView->dequeueReusableCellWithIdentifier(identifier);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, identifier);
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(14));
  cell->detailTextLabel()->setTextColor(ZVStyle::secondaryText());
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
  switch (row) {
    case 0:
      cell->textLabel()->setText(NSLocalizedString("s_colour_light"));
      lightSwitch_->setOn(ZVCmdMap[kOn] != 0);
      cell->setAccessoryView(lightSwitch_);
      break;
    case 1: {
      const int16_t style = ZVCmdMap[kStyle];
      const auto names = styles();
      // The register may hold a number outside the known styles; it is shown as "?" and not used
      // as an index.
      stytle_ = style >= 0 && style < kStyleCount ? names[static_cast<size_t>(style)] : std::string("?");
      cell->textLabel()->setText(NSLocalizedString("s_light_style"));
      cell->detailTextLabel()->setText(stytle_);
      cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
      cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
      break;
    }
    case 2: {
      const int16_t mode = ZVCmdMap[kMode];
      cell->textLabel()->setText(NSLocalizedString("s_light_mode"));
      cell->detailTextLabel()->setText(mode >= 0 && mode < static_cast<int16_t>(lightMode_.size())
                                           ? lightMode_[static_cast<size_t>(mode)]
                                           : std::string("?"));
      cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
      cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
      break;
    }
    case 3:
      cell->textLabel()->setText(NSLocalizedString("s_light_brightness"));
      brightnessSlider_->setValue(std::max(1, ZVCmdMap.u16(kSatValue) >> 8));
      // A single slider serves every reload, so its target and position survive when the cell is
      // built again.
      cell->contentView()->addSubview(brightnessSlider_);
      break;
    default: break;
  }
  return cell;
}

void ZVLightColorVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  auto navigation = navigationController();
  std::weak_ptr<ZVLightColorVC> weak = std::static_pointer_cast<ZVLightColorVC>(self());
  if (indexPath.row() == 1 && navigation) {
    auto list = std::make_shared<ZVLightStyleVC>();
    list->setItemArray(styles());
    list->setSelectedIndex(ZVCmdMap[kStyle]);
    list->setBlock([weak](uint64_t index, const std::string& style) {
      auto me = weak.lock();
      // The list can report after this screen is gone, and the index is checked before it is
      // narrowed to a short for the register.
      if (!me || index >= kStyleCount) return;
      me->stytle_ = style;
      ZVRobotAdaptor::robotSendWriteSingleCmd(kStyle, static_cast<short>(index));
      me->readColour();
      me->reloadData();
    });
    list->setRemoveBlock([weak] {
      // Runs when the list leaves the stack, also when nothing was chosen.
      if (auto me = weak.lock()) me->reloadData();
    });
    navigation->pushViewController(list, true);
  } else if (indexPath.row() == 2) {
    YxActionView::showSheetWithTitle(NSLocalizedString("s_light_mode"), lightMode_, ZVCmdMap[kMode],
                                     [weak](uint64_t index) {
                                       if (auto me = weak.lock()) me->didSelectIndex(index, "0");
                                     });
  }
}

void ZVLightColorVC::didSelectIndex(uint64_t index, const std::string& item) {
  // The tag names the list the choice belongs to, and "0" is the one handled. The range check
  // precedes the cast to short.
  if (item != "0" || index >= lightMode_.size()) return;
  ZVRobotAdaptor::robotSendWriteSingleCmd(kMode, static_cast<short>(index));
  readColour();
}

void ZVLightColorVC::swichAction(UISwitch* sender) {
  if (!sender) return;
  ZVRobotAdaptor::robotSendWriteSingleCmd(kOn, sender->isOn() ? 1 : 0);
  readColour();
}
