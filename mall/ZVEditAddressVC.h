/*
 * Declares the screen that gathers one delivery address and keeps the form's state between the
 * picker, the text view and the save. The controller is data source and delegate of its own picker
 * and delegate of its text view, so their callbacks all land on the same fields. Two lists back
 * the picker's columns, with a row number and an area model kept beside each, while the district
 * names are held as separate strings. A caller chooses between adding and editing through the type
 * and the model, and learns of a finished save through the callback.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UIPickerView.h"
#include "platform/uikit/controls/UITextView.h"

class NSNotification;
class UIButton;
class UIScrollView;
class UISwitch;
class UITextField;
class ZVAddressModel;
class ZVAreaModel;
class ZVBaseModel;

// Adds a delivery address (addressType other than 0) or edits addressModel
// (addressType 0): receiver, phone, province and city from a two-column
// picker, street address and the default switch. A save the server takes
// runs block and goes back.
class ZVEditAddressVC : public ZVSecondLevelBaseVC,
                        public UIPickerViewDataSource,
                        public UIPickerViewDelegate,
                        public UITextViewDelegate {
 public:
  ZVEditAddressVC();
  ~ZVEditAddressVC() override;

  int addressType() const { return addressType_; }
  void setAddressType(int type) { addressType_ = type; }
  std::shared_ptr<ZVAddressModel> addressModel() const { return addressModel_; }
  // The pointer is stored, not the address copied, so the caller and this screen look at the same
  // object and a change made by either is seen by both.
  void setAddressModel(const std::shared_ptr<ZVAddressModel>& model) { addressModel_ = model; }
  // Runs after a save the server took.
  std::function<void()> block;

  void viewDidLoad() override;
  // As in UIKit, this can run many times for one controller, while viewDidLoad runs once for a
  // loaded view. Work placed here must bear being repeated.
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void initViews();
  void initBottomView();
  void saveButtonAction();
  // Deletes the address being edited.
  void buttonAction(UIButton* sender);
  void switchAction();
  void chooseAddress();
  void removeFromSuperView();
  void hideKeyBoard();
  void ZVRegisterTapAction();
  void keyboardWasShown(const NSNotification& notification);
  void keyboardWillBeHidden(const NSNotification& notification);

  void downLoadAreaDataWith(const std::string& provinceId);
  void reloadProvince();
  void reloadCityWithID(const std::string& provinceId);

  // The picker.
  int64_t numberOfComponentsInPickerView(UIPickerView* pickerView) override;
  // Components count from 0. A picker of this kind keeps the row counts it was given, so after a
  // list behind a column changes, that column has to be reloaded before its rows are asked for
  // again.
  int64_t pickerViewNumberOfRowsInComponent(UIPickerView* pickerView, int64_t component) override;
  std::string pickerViewTitleForRow(UIPickerView* pickerView, int64_t row, int64_t forComponent) override;
  std::shared_ptr<UIView> pickerViewViewForRow(UIPickerView* pickerView, int64_t row, int64_t forComponent,
                                               const std::shared_ptr<UIView>& reusingView) override;
  CGFloat pickerViewRowHeightForComponent(UIPickerView* pickerView, int64_t component) override;
  // In UIKit this follows a user's scroll, not a selection made by code. Code that moves the
  // picker itself has to bring the row numbers and models up to date on its own.
  void pickerViewDidSelectRow(UIPickerView* pickerView, int64_t row, int64_t inComponent) override;

  void textViewDidBeginEditing(UITextView* textView) override;
  void textViewDidEndEditing(UITextView* textView) override;

  std::shared_ptr<UITextField> nameField() const { return nameField_; }
  std::shared_ptr<UITextField> phoneField() const { return phoneField_; }
  std::shared_ptr<UIButton> districtBtn() const { return districtBtn_; }
  std::shared_ptr<UITextView> detailTextView() const { return detailTextView_; }
  std::shared_ptr<UISwitch> defaultAddressSwitch() const { return defaultAddressSwitch_; }
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<UIPickerView> cityPickView() const { return cityPickView_; }
  std::shared_ptr<UIView> btnBackView() const { return btnBackView_; }
  std::shared_ptr<UIButton> saveButton() const { return saveButton_; }
  std::shared_ptr<UIButton> deleteButton() const { return deleteButton_; }
  // Both lists are handed out by reference, so they are valid only while the controller lives, and
  // iterators into them do not survive a reassignment.
  const std::vector<std::shared_ptr<ZVAreaModel>>& provinceArry() const { return provinceArry_; }
  const std::vector<std::shared_ptr<ZVAreaModel>>& cityArry() const { return cityArry_; }
  int64_t ProvinceFlag() const { return ProvinceFlag_; }
  int64_t CityFlag() const { return CityFlag_; }
  // Stores the row and nothing else: the picker does not move, and areaCityModel_ and
  // districtCity_ keep their values.
  void setCityFlag(int64_t row) { CityFlag_ = row; }
  std::shared_ptr<ZVAreaModel> areaProvinceModel() const { return areaProvinceModel_; }
  std::shared_ptr<ZVAreaModel> areaCityModel() const { return areaCityModel_; }
  // The street address typed, without the placeholder.
  std::string streetText() const;

  static constexpr CGFloat kRowHeight = 50;
  static constexpr CGFloat kBottomHeight = 60;

 private:
  void citiesArrived(const std::vector<std::shared_ptr<ZVAreaModel>>& cities);
  void showDistrict(const std::string& province, const std::string& city);
  void saveReplied(const std::shared_ptr<ZVBaseModel>& reply);
  void setSaving(bool saving);
  void showPlaceholder(bool show);
  std::shared_ptr<UITextField> addField(CGFloat y, const std::string& placeholderKey);
  // The result is an owning pointer. Keeping it in a member, or in a callback this object owns,
  // would form a cycle and the controller would never be freed.
  std::shared_ptr<ZVEditAddressVC> me();

  // Starts at 1, so a controller nobody configures adds an address. Editing needs both 0 here and
  // a model.
  int addressType_ = 1;
  std::shared_ptr<ZVAddressModel> addressModel_;
  std::shared_ptr<UITextField> nameField_;
  std::shared_ptr<UITextField> phoneField_;
  std::shared_ptr<UITextField> districtField_;
  std::shared_ptr<UIButton> districtBtn_;
  std::shared_ptr<UITextView> detailTextView_;
  std::shared_ptr<UISwitch> defaultAddressSwitch_;
  std::shared_ptr<UIScrollView> scrollView_;
  std::shared_ptr<UIPickerView> cityPickView_;
  std::shared_ptr<UIView> btnBackView_;
  std::shared_ptr<UIButton> saveButton_;
  std::shared_ptr<UIButton> deleteButton_;
  std::vector<std::shared_ptr<ZVAreaModel>> provinceArry_;
  std::vector<std::shared_ptr<ZVAreaModel>> cityArry_;
  int64_t ProvinceFlag_ = 0;
  // Row 0 is the start value even while cityArry_ is still empty, so check the size before
  // indexing with it.
  int64_t CityFlag_ = 0;
  std::shared_ptr<ZVAreaModel> areaProvinceModel_;
  std::shared_ptr<ZVAreaModel> areaCityModel_;
  // What the district button shows and the save sends: the address's own
  // province and city until the picker catches up, then the picker's.
  std::string districtProvince_;
  // Kept as plain strings because both area models start out null and cannot supply a name then.
  std::string districtCity_;
  // Editing, until the picker has found the address's own province and city.
  bool findingOwnArea_ = false;
  bool showingPlaceholder_ = true;
  bool observingKeyboard_ = false;
};
