#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

class UIPickerView;
namespace zv::detail {
class PickerColumn;
}

// Where a picker gets its columns (components) and rows.
class UIPickerViewDataSource {
 public:
  virtual ~UIPickerViewDataSource() = default;
  virtual int64_t numberOfComponentsInPickerView(UIPickerView* pickerView) { return (void)pickerView, 1; }
  virtual int64_t pickerViewNumberOfRowsInComponent(UIPickerView* pickerView, int64_t component) {
    (void)pickerView, (void)component;
    return 0;
  }
};

// What a picker asks and tells its delegate. Every method is optional.
class UIPickerViewDelegate {
 public:
  virtual ~UIPickerViewDelegate() = default;
  virtual std::string pickerViewTitleForRow(UIPickerView* pickerView, int64_t row, int64_t forComponent) {
    (void)pickerView, (void)row, (void)forComponent;
    return "";
  }
  // A view for the row instead of a title; null for the title.
  virtual std::shared_ptr<UIView> pickerViewViewForRow(UIPickerView* pickerView, int64_t row, int64_t forComponent,
                                                       const std::shared_ptr<UIView>& reusingView) {
    (void)pickerView, (void)row, (void)forComponent, (void)reusingView;
    return nullptr;
  }
  // 0 or less: the picker's own.
  virtual CGFloat pickerViewRowHeightForComponent(UIPickerView* pickerView, int64_t component) {
    (void)pickerView, (void)component;
    return 0;
  }
  virtual CGFloat pickerViewWidthForComponent(UIPickerView* pickerView, int64_t component) {
    (void)pickerView, (void)component;
    return 0;
  }
  // The rider brought a row to rest in the middle (never for selectRow in code).
  virtual void pickerViewDidSelectRow(UIPickerView* pickerView, int64_t row, int64_t inComponent) {
    (void)pickerView, (void)row, (void)inComponent;
  }
};

// Columns of rows turning like wheels: the row resting in the middle band is
// the selected one. A drag spins a column and it settles on a row; a tap on a
// row brings it to the middle.
class UIPickerView : public UIView {
 public:
  UIPickerView();
  explicit UIPickerView(CGRect frame);
  ~UIPickerView() override;

  std::shared_ptr<UIPickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<UIPickerViewDataSource>& ds);
  std::shared_ptr<UIPickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIPickerViewDelegate>& d);
  bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
  void setShowsSelectionIndicator(bool on) { showsSelectionIndicator_ = on; }

  int64_t numberOfComponents();
  int64_t numberOfRowsInComponent(int64_t component);
  CGSize rowSizeForComponent(int64_t component);
  void reloadAllComponents();
  void reloadComponent(int64_t component);
  // Sets the row in code: the delegate hears nothing. Out of range is ignored.
  void selectRow(int64_t row, int64_t inComponent, bool animated);
  // -1 when the component has no rows.
  int64_t selectedRowInComponent(int64_t component);
  std::shared_ptr<UIView> viewForRow(int64_t row, int64_t forComponent);

  // Internal: a column came to rest on a row by the rider's hand.
  void columnSettled(int64_t component, int64_t row);

  void layoutSubviews() override;
  CGSize sizeThatFits(CGSize size) const override;

  static constexpr CGFloat kDefaultRowHeight = 32;
  static constexpr CGFloat kHeight = 216;

 private:
  void ensureLoaded();
  std::weak_ptr<UIPickerViewDataSource> dataSource_;
  std::weak_ptr<UIPickerViewDelegate> delegate_;
  bool showsSelectionIndicator_ = true;
  bool loaded_ = false;
  std::vector<std::shared_ptr<zv::detail::PickerColumn>> columns_;
  std::vector<std::shared_ptr<UIView>> lines_;
};
