/*
 * Edits a delivery address or makes a new one, and saves or deletes it on the server. viewDidLoad
 * builds the form and starts the area requests: provinces first, then the cities of one of them,
 * which feed the two columns of the picker. For an edited address findingOwnArea_ marks the search
 * for its province and city by name in those lists; afterwards ProvinceFlag_ and CityFlag_ follow
 * the picker. showDistrict keeps the chosen names, which saveButtonAction checks and sends. A
 * successful save calls block and goes back.
 */
#include "mall/ZVEditAddressVC.h"

#include <algorithm>

#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "mall/ZVAddressModel.h"
#include "mall/ZVAreaModel.h"
#include "mall/ZVMallStyle.h"
#include "platform/quartz/CALayer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITextField.h"
#include "ui/UIView+FindFirstResponder.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVUIAlertView.h"

using ZVMallStyle::grey;

namespace {

// Captions start at 15 and are this wide, so the input made by addField starts at 111; with W =
// 320 it is 194 wide and ends at 305, 15 from the edge.
constexpr CGFloat kLabelWidth = 96;
constexpr CGFloat kPanelBarHeight = 44;
constexpr CGFloat kDetailHeight = 80;

std::shared_ptr<UIView> whiteRow(CGFloat y, CGFloat height) {
  auto row = std::make_shared<UIView>(CGRectMake(0, y, ZVMallStyle::screenWidth(), height));
  row->setBackgroundColor(UIColor::whiteColor());
  auto line = std::make_shared<UIView>(CGRectMake(15, height - 1, ZVMallStyle::screenWidth() - 15, 1));
  line->setBackgroundColor(grey(233));
  row->addSubview(line);
  return row;
}

std::shared_ptr<UILabel> caption(const std::string& key, CGFloat height) {
  auto label = std::make_shared<UILabel>(CGRectMake(15, 0, kLabelWidth, height));
  label->setText(NSLocalizedString(key));
  label->setFont(UIFont::systemFontOfSize(15));
  label->setTextColor(grey(51));
  return label;
}

// Bounds-checked access: a negative row or one past the end gives null, so callers can pass a row
// kept from an earlier, longer list or ask an empty list for its first entry.
template <class T>
std::shared_ptr<T> at(const std::vector<std::shared_ptr<T>>& list, int64_t row) {
  return row >= 0 && row < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(row)] : nullptr;
}

}  // namespace

ZVEditAddressVC::ZVEditAddressVC() = default;

ZVEditAddressVC::~ZVEditAddressVC() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

std::shared_ptr<ZVEditAddressVC> ZVEditAddressVC::me() { return std::static_pointer_cast<ZVEditAddressVC>(self()); }

// initViews comes before showDistrict, which writes to districtBtn_. For an edited address the
// saved names are shown at once, and findingOwnArea_ keeps the first city reply from replacing
// them. The empty id in the last call asks for the provinces.
void ZVEditAddressVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString(addressType_ == 0 ? "m_edit_address" : "m_new_address"));
  view()->setBackgroundColor(grey(239));
  initViews();
  initBottomView();
  // A tap on the form puts the keyboard away; the tap still reaches the
  // field or row under it.
  auto tap = std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer*) { ZVRegisterTapAction(); });
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
  if (addressType_ == 0 && addressModel_) {
    findingOwnArea_ = !addressModel_->province.empty();
    showDistrict(addressModel_->province, addressModel_->city);
  }
  downLoadAreaDataWith("");
}

// One key serves twice: m_phone gives the caption and m_phone_hint the placeholder, so a new field
// needs both texts.
std::shared_ptr<UITextField> ZVEditAddressVC::addField(CGFloat y, const std::string& placeholderKey) {
  auto row = whiteRow(y, kRowHeight);
  scrollView_->addSubview(row);
  row->addSubview(caption(placeholderKey, kRowHeight));
  auto field = std::make_shared<UITextField>(
      CGRectMake(15 + kLabelWidth, 0, ZVMallStyle::screenWidth() - kLabelWidth - 30, kRowHeight));
  field->setFont(UIFont::systemFontOfSize(15));
  field->setPlaceholder(NSLocalizedString(placeholderKey + "_hint"));
  row->addSubview(field);
  return field;
}

void ZVEditAddressVC::initViews() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  scrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 64, W, H - 64 - kBottomHeight));
  scrollView_->setAlwaysBounceVertical(true);
  view()->addSubview(scrollView_);

  CGFloat y = 10;
  nameField_ = addField(y, "m_receiver");
  y += kRowHeight;
  phoneField_ = addField(y, "m_phone");
  phoneField_->setKeyboardType(UIKeyboardType::PhonePad);
  y += kRowHeight;
  districtField_ = addField(y, "m_area");
  // The field just reserves the place: it is disabled, and the button laid over it shows the
  // district and takes the tap. The button goes into the same row as the field, which is what
  // makes the copied frame fit.
  districtField_->setEnabled(false);
  districtField_->setPlaceholder("");  // the button shows the hint while nothing is chosen
  districtBtn_ = std::make_shared<UIButton>(districtField_->frame());
  districtBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  districtBtn_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
  districtBtn_->addTarget(this, [this](UIControl*) { chooseAddress(); }, UIControlEventTouchUpInside);
  districtField_->superview()->addSubview(districtBtn_);
  auto arrow = std::make_shared<UIImageView>(CGRectMake(W - 30, (kRowHeight - 20) / 2, 20, 20));
  arrow->setImage(UIImage::imageNamed("arrow_right"));
  districtField_->superview()->addSubview(arrow);
  showDistrict("", "");
  y += kRowHeight;

  auto detailRow = whiteRow(y, kDetailHeight + 10);
  scrollView_->addSubview(detailRow);
  detailRow->addSubview(caption("m_detail_address", kRowHeight));
  detailTextView_ = std::make_shared<UITextView>(CGRectMake(10 + kLabelWidth, 8, W - kLabelWidth - 25, kDetailHeight - 6));
  detailTextView_->setFont(UIFont::systemFontOfSize(15));
  detailTextView_->setDelegate(std::shared_ptr<UITextViewDelegate>(me(), static_cast<UITextViewDelegate*>(this)));
  detailRow->addSubview(detailTextView_);
  y += kDetailHeight + 10 + 10;

  auto switchRow = whiteRow(y, kRowHeight);
  scrollView_->addSubview(switchRow);
  auto switchCaption = caption("m_default_switch", kRowHeight);
  switchCaption->setFrame(CGRectMake(15, 0, W - 100, kRowHeight));
  switchRow->addSubview(switchCaption);
  defaultAddressSwitch_ = std::make_shared<UISwitch>(CGRectMake(W - 66, (kRowHeight - 31) / 2, 51, 31));
  defaultAddressSwitch_->setOnTintColor(ZVMallStyle::orange());
  defaultAddressSwitch_->addTarget(this, [this](UIControl*) { switchAction(); }, UIControlEventValueChanged);
  switchRow->addSubview(defaultAddressSwitch_);
  y += kRowHeight;
  scrollView_->setContentSize(CGSizeMake(W, y + 20));

  if (addressType_ == 0 && addressModel_) {
    nameField_->setText(addressModel_->name);
    phoneField_->setText(addressModel_->tel);
    detailTextView_->setText(addressModel_->address);
    defaultAddressSwitch_->setOn(addressModel_->isSelected);
  }
  // With a saved street this keeps the text and makes it dark; with none it puts the hint in.
  showPlaceholder(detailTextView_->text().empty());

  // The picker's panel, below the screen until chosen.
  btnBackView_ = std::make_shared<UIView>(CGRectMake(0, 0, W, H));
  btnBackView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.35));
  auto panel = std::make_shared<UIView>(CGRectMake(0, H - UIPickerView::kHeight - kPanelBarHeight, W,
                                                   UIPickerView::kHeight + kPanelBarHeight));
  panel->setBackgroundColor(UIColor::whiteColor());
  btnBackView_->addSubview(panel);
  auto done = std::make_shared<UIButton>(CGRectMake(W - 80, 0, 80, kPanelBarHeight));
  done->setTitle(NSLocalizedString("Sure"), UIControlStateNormal);
  done->setTitleColor(ZVMallStyle::orange(), UIControlStateNormal);
  // The button just closes the panel; pickerViewDidSelectRow has already stored the choice.
  done->addTarget(this, [this](UIControl*) { removeFromSuperView(); }, UIControlEventTouchUpInside);
  panel->addSubview(done);
  cityPickView_ = std::make_shared<UIPickerView>(CGRectMake(0, kPanelBarHeight, W, UIPickerView::kHeight));
  cityPickView_->setDataSource(std::shared_ptr<UIPickerViewDataSource>(me(), static_cast<UIPickerViewDataSource*>(this)));
  cityPickView_->setDelegate(std::shared_ptr<UIPickerViewDelegate>(me(), static_cast<UIPickerViewDelegate*>(this)));
  panel->addSubview(cityPickView_);
}

// Editing shows two equal buttons, otherwise save stands alone across the width. With W = 320,
// delete runs from 15 to 152 and save from 168 to 305, which leaves 16 between them. deleteButton_
// stays null for a new address, so later uses must check it.
void ZVEditAddressVC::initBottomView() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  const bool editing = addressType_ == 0 && addressModel_;
  const CGFloat buttonHeight = 44;
  const CGFloat top = H - kBottomHeight + (kBottomHeight - buttonHeight) / 2;
  saveButton_ = std::make_shared<UIButton>(
      editing ? CGRectMake(W / 2 + 8, top, W / 2 - 23, buttonHeight) : CGRectMake(15, top, W - 30, buttonHeight));
  saveButton_->setBackgroundColor(ZVMallStyle::orange());
  saveButton_->layer()->setCornerRadius(buttonHeight / 2);
  saveButton_->setTitle(NSLocalizedString("m_save"), UIControlStateNormal);
  saveButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  saveButton_->addTarget(this, [this](UIControl*) { saveButtonAction(); }, UIControlEventTouchUpInside);
  view()->addSubview(saveButton_);
  if (!editing) return;
  deleteButton_ = std::make_shared<UIButton>(CGRectMake(15, top, W / 2 - 23, buttonHeight));
  deleteButton_->setBackgroundColor(UIColor::whiteColor());
  deleteButton_->layer()->setCornerRadius(buttonHeight / 2);
  deleteButton_->layer()->setBorderWidth(1);
  deleteButton_->layer()->setBorderColor(grey(195)->CGColor());
  deleteButton_->setTitle(NSLocalizedString("m_delete"), UIControlStateNormal);
  deleteButton_->setTitleColor(grey(102), UIControlStateNormal);
  deleteButton_->addTarget(this, [this](UIControl* sender) { buttonAction(static_cast<UIButton*>(sender)); },
                           UIControlEventTouchUpInside);
  view()->addSubview(deleteButton_);
}

void ZVEditAddressVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  if (observingKeyboard_) return;  // once, however often the screen appears
  observingKeyboard_ = true;
  std::weak_ptr<ZVEditAddressVC> weak = me();
  auto* center = NSNotificationCenter::defaultCenter();
  center->addObserver(this, UIKeyboardWillShowNotification, [weak](const NSNotification& n) {
    if (auto editor = weak.lock()) editor->keyboardWasShown(n);
  });
  center->addObserver(this, UIKeyboardWillHideNotification, [weak](const NSNotification& n) {
    if (auto editor = weak.lock()) editor->keyboardWillBeHidden(n);
  });
}

// The flag is cleared with the observers, so the next viewWillAppear registers them again; while
// another screen is in front, its keyboard leaves this form alone.
void ZVEditAddressVC::viewDidDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewDidDisappear(animated);
  observingKeyboard_ = false;
  NSNotificationCenter::defaultCenter()->removeObserver(this, UIKeyboardWillShowNotification);
  NSNotificationCenter::defaultCenter()->removeObserver(this, UIKeyboardWillHideNotification);
}

// Looks for the focused field inside the scroll view; with none there is nothing to lift. The
// rectangles of the keyboard and the field are both brought into scroll coordinates, so they can
// be compared however far the form is scrolled.
void ZVEditAddressVC::keyboardWasShown(const NSNotification& notification) {
  const nlohmann::json info = notification.userInfo.is_object() ? notification.userInfo : nlohmann::json::object();
  const CGRect keyboard = zv::rectFromUserInfo(info.value(UIKeyboardFrameEndUserInfoKey, nlohmann::json()));
  auto field = UIViewFindFirstResponder::findFirstResponder(scrollView_);
  if (!field) return;
  const CGRect inScroll = scrollView_->convertRectFromView(keyboard, nullptr);
  const CGRect fieldRect = field->convertRectToView(field->bounds(), scrollView_);
  // The field's bottom is the reference: lift when the keyboard's top comes
  // within 60 points of it, far enough that the field stays in view.
  if (inScroll.origin.y - CGRectGetMaxY(fieldRect) >= 60) return;
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  // The lower edge goes to the keyboard's top: H = 568 and a keyboard of 253 give 251, and 64 +
  // 251 = 315 = 568 - 253. The resize precedes the scroll because the visible area depends on it.
  scrollView_->setFrame(CGRectMake(0, 64, W, std::max<CGFloat>(0, H - 64 - keyboard.size.height)));
  scrollView_->scrollRectToVisible(CGRectInset(fieldRect, 0, -10), true);
}

void ZVEditAddressVC::keyboardWillBeHidden(const NSNotification& notification) {
  double duration = 0.25;
  if (notification.userInfo.is_object()) {
    duration = notification.userInfo.value(UIKeyboardAnimationDurationUserInfoKey, 0.25);
  }
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  // The animation holds the scroll view instead of the editor, so it does not depend on the
  // screen's life. The frame it restores must equal the one in initViews.
  auto scroll = scrollView_;
  UIView::animateWithDuration(duration, [scroll, W, H] {
    scroll->setContentOffset(CGPointMake(0, 0));
    scroll->setFrame(CGRectMake(0, 64, W, H - 64 - kBottomHeight));
  });
}

void ZVEditAddressVC::hideKeyBoard() {
  if (auto responder = UIViewFindFirstResponder::findFirstResponder(view())) responder->resignFirstResponder();
}

void ZVEditAddressVC::ZVRegisterTapAction() { hideKeyBoard(); }

void ZVEditAddressVC::switchAction() {
  // Flips the flag rather than copying the switch; for an edited address the two agree because
  // initViews sets the switch from isSelected. Without a model there is nothing to keep, and
  // saving reads the switch itself.
  if (addressModel_) addressModel_->isSelected = !addressModel_->isSelected;
}

// ---- the picker ---------------------------------------------------------------

void ZVEditAddressVC::chooseAddress() {
  // The keyboard goes first, since the panel opens at the bottom, where the keyboard stands.
  hideKeyBoard();
  if (!btnBackView_->superview()) view()->addSubview(btnBackView_);
  reloadProvince();
}

void ZVEditAddressVC::removeFromSuperView() { btnBackView_->removeFromSuperview(); }

// One request with two meanings: an empty id asks for the provinces, another id for that
// province's cities, which go to citiesArrived. The province reply calls this method again with
// the first entry's id, so opening the form makes two requests in a row; an empty province list
// ends the chain.
void ZVEditAddressVC::downLoadAreaDataWith(const std::string& provinceId) {
  std::weak_ptr<ZVEditAddressVC> weak = me();
  ZVHttpRequest().getAreaInforWithProvinceID(
      provinceId,
      [weak, provinceId](const std::vector<std::shared_ptr<ZVAreaModel>>& list) {
        auto editor = weak.lock();
        if (!editor) return;
        if (!provinceId.empty()) {
          editor->citiesArrived(list);
          return;
        }
        editor->provinceArry_ = list;
        if (auto first = at(list, 0)) editor->downLoadAreaDataWith(first->province_id);
        editor->cityPickView_->reloadAllComponents();
      },
      nullptr);
}

// Brings the rows, the models and the shown district into line with a new city list. CityFlag_
// keeps its row where it can: row 12 with 5 new cities becomes 4. An empty list gives row 0 and a
// null city; if no search is running, the stored city name is then empty, which saving refuses.
void ZVEditAddressVC::citiesArrived(const std::vector<std::shared_ptr<ZVAreaModel>>& cities) {
  cityArry_ = cities;
  areaProvinceModel_ = at(provinceArry_, ProvinceFlag_);
  // The size is made signed before 1 is taken off; unsigned, an empty list would give a huge
  // number and the old row would not be corrected.
  if (CityFlag_ > static_cast<int64_t>(cityArry_.size()) - 1) CityFlag_ = std::max<int64_t>(0, cityArry_.size() - 1);
  areaCityModel_ = at(cityArry_, CityFlag_);
  if (!findingOwnArea_) {
    showDistrict(areaProvinceModel_ ? areaProvinceModel_->name : "", areaCityModel_ ? areaCityModel_->name : "");
  } else {
    // The address is matched by its province's name, and the cities are then asked for by the id
    // found. addressModel_ can be used here because viewDidLoad turns findingOwnArea_ on for an
    // existing model. With no match the saved names stay shown and the search stays on.
    for (size_t row = 0; row < provinceArry_.size(); ++row) {
      if (provinceArry_[row]->name != addressModel_->province) continue;
      ProvinceFlag_ = static_cast<int64_t>(row);
      reloadCityWithID(provinceArry_[row]->province_id);
      break;
    }
  }
  cityPickView_->reloadAllComponents();
}

// Second half of the search: gets the cities of the address's own province, moves CityFlag_ to the
// row with the saved city and turns the picker to both rows. showDistrict is not called, so the
// button keeps the saved names. An empty reply changes nothing and leaves the search on; without a
// matching name CityFlag_ keeps its value.
void ZVEditAddressVC::reloadCityWithID(const std::string& provinceId) {
  std::weak_ptr<ZVEditAddressVC> weak = me();
  ZVHttpRequest().getAreaInforWithProvinceID(
      provinceId,
      [weak](const std::vector<std::shared_ptr<ZVAreaModel>>& cities) {
        auto editor = weak.lock();
        if (!editor || cities.empty()) return;
        editor->cityArry_ = cities;
        for (size_t row = 0; row < cities.size(); ++row) {
          if (editor->addressModel_ && cities[row]->name == editor->addressModel_->city) {
            editor->CityFlag_ = static_cast<int64_t>(row);
          }
        }
        editor->areaProvinceModel_ = at(editor->provinceArry_, editor->ProvinceFlag_);
        editor->areaCityModel_ = at(editor->cityArry_, editor->CityFlag_);
        // Found: later loads follow the picker.
        editor->findingOwnArea_ = false;
        // The new rows have to be loaded before they can be selected.
        editor->cityPickView_->reloadAllComponents();
        editor->cityPickView_->selectRow(editor->ProvinceFlag_, 0, true);
        editor->cityPickView_->selectRow(editor->CityFlag_, 1, true);
      },
      nullptr);
}

// Runs when the picker is opened. An empty reply keeps the old lists, and a row beyond the new
// list falls back to 0. The cities asked for at the end go to citiesArrived, which writes the
// district from the two flags; for an address already found, those rows give the saved names
// again.
void ZVEditAddressVC::reloadProvince() {
  std::weak_ptr<ZVEditAddressVC> weak = me();
  ZVHttpRequest().getAreaInforWithProvinceID(
      "",
      [weak](const std::vector<std::shared_ptr<ZVAreaModel>>& list) {
        auto editor = weak.lock();
        if (!editor || list.empty()) return;
        editor->provinceArry_ = list;
        if (editor->ProvinceFlag_ >= static_cast<int64_t>(list.size())) editor->ProvinceFlag_ = 0;
        editor->cityPickView_->reloadAllComponents();
        editor->cityPickView_->selectRow(editor->ProvinceFlag_, 0, false);
        // Cities by the province's own id, not by its place in the list.
        editor->downLoadAreaDataWith(list[static_cast<size_t>(editor->ProvinceFlag_)]->province_id);
      },
      nullptr);
}

// The stored names are what saving checks and sends; the button's text is for display and joins
// them without a space. Two empty names bring back the grey hint.
void ZVEditAddressVC::showDistrict(const std::string& province, const std::string& city) {
  districtProvince_ = province;
  districtCity_ = city;
  const std::string text = NSString::stringWithFormat("%@%@", province, city);
  districtBtn_->setTitle(text.empty() ? NSLocalizedString("m_area_hint") : text, UIControlStateNormal);
  districtBtn_->setTitleColor(text.empty() ? grey(187) : grey(51), UIControlStateNormal);
}

int64_t ZVEditAddressVC::numberOfComponentsInPickerView(UIPickerView*) { return 2; }

int64_t ZVEditAddressVC::pickerViewNumberOfRowsInComponent(UIPickerView*, int64_t component) {
  return static_cast<int64_t>(component == 0 ? provinceArry_.size() : cityArry_.size());
}

std::string ZVEditAddressVC::pickerViewTitleForRow(UIPickerView*, int64_t row, int64_t forComponent) {
  auto area = at(forComponent == 0 ? provinceArry_ : cityArry_, row);
  return area ? area->name : "";
}

// Makes a new label for the row and ignores the view offered for reuse. Half the picker's width
// suits the two columns, and long names shrink to as little as half size.
std::shared_ptr<UIView> ZVEditAddressVC::pickerViewViewForRow(UIPickerView* pickerView, int64_t row,
                                                              int64_t forComponent, const std::shared_ptr<UIView>&) {
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, pickerView->bounds().size.width / 2, 30));
  label->setTextAlignment(NSTextAlignment::Center);
  label->setFont(UIFont::systemFontOfSize(15));
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.5);
  label->setBackgroundColor(UIColor::clearColor());
  label->setText(pickerViewTitleForRow(pickerView, row, forComponent));
  return label;
}

CGFloat ZVEditAddressVC::pickerViewRowHeightForComponent(UIPickerView*, int64_t) { return 30; }

// Choosing a province ends the search for the saved one, or citiesArrived would not show the new
// choice; the button's text changes when the cities arrive. Choosing a city changes it at once. A
// row outside the current list is ignored.
void ZVEditAddressVC::pickerViewDidSelectRow(UIPickerView*, int64_t row, int64_t inComponent) {
  if (inComponent == 0) {
    auto province = at(provinceArry_, row);
    if (!province) return;
    ProvinceFlag_ = row;
    findingOwnArea_ = false;
    downLoadAreaDataWith(province->province_id);
    return;
  }
  auto city = at(cityArry_, row);
  if (!city) return;
  CityFlag_ = row;
  areaCityModel_ = city;
  areaProvinceModel_ = at(provinceArry_, ProvinceFlag_);
  showDistrict(areaProvinceModel_ ? areaProvinceModel_->name : "", city->name);
}

// ---- the street address's placeholder ---------------------------------------------

void ZVEditAddressVC::showPlaceholder(bool show) {
  // The hint is real text in the box, so this flag must change with it: streetText uses it to keep
  // the hint from being saved.
  showingPlaceholder_ = show;
  detailTextView_->setText(show ? NSLocalizedString("m_detail_address_hint") : detailTextView_->text());
  detailTextView_->setTextColor(show ? grey(187) : grey(51));
}

std::string ZVEditAddressVC::streetText() const { return showingPlaceholder_ ? "" : detailTextView_->text(); }

void ZVEditAddressVC::textViewDidBeginEditing(UITextView* textView) {
  if (!showingPlaceholder_) return;
  showingPlaceholder_ = false;
  textView->setText("");
  textView->setTextColor(grey(51));
}

void ZVEditAddressVC::textViewDidEndEditing(UITextView* textView) {
  if (textView->text().empty()) showPlaceholder(true);
}

// ---- save and delete ------------------------------------------------------------------

void ZVEditAddressVC::setSaving(bool saving) {
  saveButton_->setEnabled(!saving);
  if (deleteButton_) deleteButton_->setEnabled(!saving);
}

// Closes the keyboard, then checks name, phone, district and street in that order and reports the
// first that fails: a form with neither name nor street shows the name message. Nothing is sent
// until all four pass.
void ZVEditAddressVC::saveButtonAction() {
  hideKeyBoard();
  const std::string name = nameField_->text();
  const std::string tel = phoneField_->text();
  const std::string street = streetText();
  std::string problem;
  if (name.empty()) {
    problem = "m_name_empty";
  } else if (!ZVHelper::sharedManager()->validateMobile(tel, false)) {
    problem = "m_phone_wrong";
  } else if (districtProvince_.empty() || districtCity_.empty()) {
    problem = "m_area_empty";
  } else if (street.empty()) {
    problem = "m_address_empty";
  }
  if (!problem.empty()) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString(problem));
    return;
  }
  const bool editing = addressType_ == 0 && addressModel_;
  const bool makeDefault = defaultAddressSwitch_->isOn();
  // The buttons are off until a reply or a failure, so a second tap cannot send the address again.
  setSaving(true);
  ZVProgressHUD::show();
  std::weak_ptr<ZVEditAddressVC> weak = me();
  ZVHttpRequest().modifyAddressWithProvince(
      districtProvince_, districtCity_, street, name, tel, editing ? addressModel_->address_id : "",
      makeDefault ? "1" : "0",
      [weak](const std::shared_ptr<ZVBaseModel>& reply) {
        if (auto editor = weak.lock()) editor->saveReplied(reply);
      },
      [weak](const NSError&) {
        ZVProgressHUD::showErrorWithStatus(NSLocalizedString("m_save_fail"));
        if (auto editor = weak.lock()) editor->setSaving(false);
      });
}

// Code 1 is success. The buttons come back first, so after a refusal the rider can correct the
// form and save again. block runs before the screen is popped; the confirm screen uses it to ask
// for its address list again.
void ZVEditAddressVC::saveReplied(const std::shared_ptr<ZVBaseModel>& reply) {
  setSaving(false);
  if (reply->code != 1) {
    ZVProgressHUD::showErrorWithStatus(reply->desc);
    return;
  }
  ZVProgressHUD::showSuccessWithStatus(reply->desc);
  if (block) block();
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

void ZVEditAddressVC::buttonAction(UIButton*) {
  if (!addressModel_) return;
  std::weak_ptr<ZVEditAddressVC> weak = me();
  // Copied, so that the confirmed deletion does not need the editor or its model to be there
  // still.
  const std::string addressId = addressModel_->address_id;
  ZVUIAlertView::initWithTitle("", NSLocalizedString("m_delete_confirm"), NSLocalizedString("Cancel"),
                               NSLocalizedString("Sure"), [weak, addressId] {
    if (auto editor = weak.lock()) editor->setSaving(true);
    ZVHttpRequest().deleteAddressWithAddressId(
        addressId,
        [weak](const std::shared_ptr<ZVBaseModel>& reply) {
          auto editor = weak.lock();
          // The messages below are shown even when the editor is gone; the buttons and the way
          // back need it.
          if (editor) editor->setSaving(false);
          if (reply->code != 1) {
            ZVProgressHUD::showErrorWithStatus(reply->desc);
            return;
          }
          ZVProgressHUD::showSuccessWithStatus(reply->desc);
          if (editor && editor->navigationController()) editor->navigationController()->popViewControllerAnimated(true);
        },
        [weak](const NSError&) {
          if (auto editor = weak.lock()) editor->setSaving(false);
        });
  }, nullptr);
}
