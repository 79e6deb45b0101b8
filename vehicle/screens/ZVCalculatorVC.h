#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/controls/UIPickerView.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITextField.h"

struct NSNotification;
class UIButton;
class UISegmentedControl;
class ZVCalculatorHeaderView;

// Estimates how far a vehicle goes: the rider picks the vehicle, its battery
// and the riding style from sheets, the rider's weight on a wheel in a panel
// at the bottom, and types the battery level left. The header shows the
// range on the charge left and on a full charge, in kilometres.
//
// Range on a full charge = battery energy (Wh) / use per km (Wh), the use
// being the vehicle's own times the style's factor times the weight's factor
// (`ratio`: 1 at 70 kg, 0.6 % more per kilogram above, less below).
class ZVCalculatorVC : public ZVSecondLevelBaseVC,
                       public UITableViewDataSource,
                       public UITableViewDelegate,
                       public UIGestureRecognizerDelegate,
                       public UIPickerViewDataSource,
                       public UIPickerViewDelegate,
                       public UITextFieldDelegate {
 public:
  ZVCalculatorVC();
  ~ZVCalculatorVC() override;

  enum Row : int64_t { RowType = 0, RowBattery = 1, RowStyle = 2, RowWeight = 3, RowLevel = 4 };

  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  const std::vector<std::string>& calcuDataList() const { return calcuDataList_; }
  std::shared_ptr<ZVCalculatorHeaderView> headerView() const { return headerView_; }
  const std::vector<std::string>& typeArray() const { return typeArray_; }
  const std::vector<std::string>& batteryArray() const { return batteryArray_; }
  const std::vector<std::string>& speedStyleArray() const { return speedStyleArray_; }
  std::shared_ptr<UIView> bGView() const { return bGView_; }
  const std::vector<std::string>& tempArray() const { return tempArray_; }
  std::shared_ptr<UIPickerView> pickerView() const { return pickerView_; }
  std::shared_ptr<UIView> popView() const { return popView_; }
  std::shared_ptr<UITextField> textField() const { return textField_; }
  std::shared_ptr<UISegmentedControl> panelControl() const { return panelControl_; }
  std::shared_ptr<UIButton> calculateButton() const { return calculateButton_; }
  int32_t keldType() const { return keldType_; }
  double ratio() const { return ratio_; }
  const std::string& pickStr() const { return pickStr_; }
  int64_t batteryIndex() const { return sheeetIndexBattery_; }
  int64_t styleIndex() const { return sheetIndexStyle_; }
  bool isTempSure() const { return isTempSure_; }
  double delta() const { return delta_; }
  bool observesKeyboard() const { return observing_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;

  void initDataArray();
  void initBackgroundView();
  void popSheetWithIndexPath(NSIndexPath indexPath);
  void PopSheetSelectIndex(int64_t index, int64_t item);
  void popViewWithIndexPath(NSIndexPath indexPath);
  std::shared_ptr<UISegmentedControl> segmentControl();
  void change(UISegmentedControl* control);
  void removeBackgroungView();
  void closeView(UIGestureRecognizer* tap);
  void keyboardWillShow(const NSNotification& notification);
  void keyboardWillHidden(const NSNotification& notification);
  void startCalculater();

  // The range in km for a vehicle, battery, style, weight factor and
  // battery level (0-100); nothing when a choice is missing or out of range.
  static std::optional<double> rangeFor(int64_t type, int64_t battery, int64_t style, double ratio, double level);

  // Table.
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  // Picker.
  int64_t numberOfComponentsInPickerView(UIPickerView* pickerView) override;
  int64_t pickerViewNumberOfRowsInComponent(UIPickerView* pickerView, int64_t component) override;
  std::string pickerViewTitleForRow(UIPickerView* pickerView, int64_t row, int64_t forComponent) override;
  CGFloat pickerViewRowHeightForComponent(UIPickerView* pickerView, int64_t component) override;
  std::shared_ptr<UIView> pickerViewViewForRow(UIPickerView* pickerView, int64_t row, int64_t forComponent,
                                               const std::shared_ptr<UIView>& reusingView) override;
  void pickerViewDidSelectRow(UIPickerView* pickerView, int64_t row, int64_t inComponent) override;
  // Text field: digits and one decimal point, at most 5 characters.
  bool textField(UITextField* textField, NSRange shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  bool textFieldShouldReturn(UITextField* textField) override;

  static constexpr CGFloat kRowHeight = 50;

 private:
  std::string choiceText(int64_t row) const;
  void addKeyboardObservers();
  void removeKeyboardObservers();
  CGRect panelFrame() const;
  // The rows' place below the results while no keyboard is up.
  CGRect restingTableFrame() const;

  std::shared_ptr<UITableView> tableView_;
  std::vector<std::string> calcuDataList_;
  std::shared_ptr<ZVCalculatorHeaderView> headerView_;
  std::vector<std::string> typeArray_, batteryArray_, speedStyleArray_;
  std::vector<std::string> dataMutArray_;
  std::shared_ptr<UIView> bGView_;
  std::vector<std::string> tempArray_;
  std::shared_ptr<UIPickerView> pickerView_;
  std::shared_ptr<UIView> popView_;
  std::shared_ptr<UITextField> textField_;
  std::shared_ptr<UISegmentedControl> panelControl_;
  std::shared_ptr<UIButton> calculateButton_;
  int32_t keldType_ = -1;
  double ratio_ = 0;
  std::string pickStr_;
  int64_t sheeetIndexBattery_ = -1;
  int64_t sheetIndexStyle_ = -1;
  int64_t indexPath_ = -1;
  bool isTempSure_ = false;
  double delta_ = 0;
  int64_t pickedRow_ = 0;
  bool observing_ = false;
};
