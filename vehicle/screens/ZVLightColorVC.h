#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"
#include "ui/ZVColorPickerView.h"

class UIButton;
class UIColor;
class UIImage;
class UIImageView;
class UILabel;
class UISlider;
class UISwipeGestureRecognizer;
class UISwitch;
class ZVUIAlertView;

// The colour light: a hue ring and four preset colours choose the colour the
// vehicle shows; a settings table slides up from the bottom with the light's
// switch, style, mode and (except on the Tessar) brightness. The colour goes
// to the vehicle as hue, saturation and brightness; the screen redraws from
// the mirror when the vehicle answers. Swipe-back is off while it is shown,
// so that a drag on the ring never pops it.
class ZVLightColorVC : public ZVSecondLevelBaseVC,
                       public ZVColorPickerViewDelegate,
                       public UITableViewDataSource,
                       public UITableViewDelegate {
 public:
  ~ZVLightColorVC() override;

  std::shared_ptr<ZVColorPickerView> picker() const { return picker_; }
  std::shared_ptr<UIButton> presetButton(int index) const;
  std::shared_ptr<UIImageView> presetImage(int index) const;
  std::shared_ptr<UILabel> presetLabel(int index) const;
  std::shared_ptr<UIButton> selectedBtn() const { return selectedBtn_; }
  std::shared_ptr<UITableView> setTable() const { return setTable_; }
  std::shared_ptr<UIButton> setBtn() const { return setBtn_; }
  std::shared_ptr<UIView> recognizerBackgroungView() const { return recognizerBackgroungView_; }
  std::shared_ptr<UISwipeGestureRecognizer> SwipeGestureRecognizer() const { return SwipeGestureRecognizer_; }
  std::shared_ptr<UISwipeGestureRecognizer> tableViewSwipe() const { return tableViewSwipe_; }
  int32_t c_k() const { return c_k_; }
  const std::vector<std::string>& lightMode() const { return lightMode_; }
  const std::string& stytle() const { return stytle_; }
  bool isTableOpen() const { return tableOpen_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void InitBtnColor();
  void InitPickerColor();
  void InitBtn_PickerColor();
  // Sends a colour with the given brightness (0 to 255) to the vehicle.
  void setHSV(const std::shared_ptr<UIColor>& color, uint8_t value);
  void buttonAction(UIButton* button);
  void buttonImgAndLabColor(int64_t index);
  void ZVColorPickerViewDidSelectColor(ZVColorPickerView* picker, const std::shared_ptr<UIColor>& color) override;
  void reloadData();
  void ZVLightColorReadInfor();

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  // The mode sheet's choice (list "0": the light modes of the line).
  void didSelectIndex(uint64_t index, const std::string& item);
  void setTableBtnAction(UIButton* button);
  void swichAction(UISwitch* sender);
  void swipeGesturTarget(UISwipeGestureRecognizer* swipe);
  void setTableOpen(bool open, bool animated);

  // The rows a vehicle type shows, and those that opening the table reloads
  // (the vehicle's values), never one past the rows there are.
  static int32_t rowCountForType(int64_t type);
  static NSIndexPathArray rowsToReloadOnOpen(int64_t type, int32_t rows);
  // The preset colours, as hues.
  static constexpr double kPresetHues[4] = {0.0, 30 / 360.0, 120 / 360.0, 190 / 360.0};
  // Registers of the colour light (docs/vehicle-protocol.md).
  static constexpr int kHue = 0x9A, kSatValue = 0x9B, kOn = 0x9C, kMode = 0x9D, kStyle = 0x9E;
  static constexpr int kStyleCount = 6;
  static std::vector<std::string> styles();

 private:
  void layoutTable(bool open);
  void readColour();
  int64_t presetForHue(double hue) const;

  std::shared_ptr<ZVColorPickerView> picker_;
  std::shared_ptr<UIButton> btn_[4];
  std::shared_ptr<UIImageView> imageView_[4];
  std::shared_ptr<UILabel> lab_[4];
  std::shared_ptr<UIButton> selectedBtn_;
  std::shared_ptr<UIImage> selectedImg_;
  std::shared_ptr<UILabel> slectedLab_;
  std::shared_ptr<UITableView> setTable_;
  std::shared_ptr<UIButton> setBtn_;
  std::shared_ptr<UISlider> brightnessSlider_;
  std::shared_ptr<UISwitch> lightSwitch_;
  int32_t c_k_ = 4;
  std::vector<std::string> lightMode_;
  std::string stytle_;
  std::shared_ptr<UISwipeGestureRecognizer> SwipeGestureRecognizer_, tableViewSwipe_, popSwipe_;
  std::shared_ptr<UIView> recognizerBackgroungView_;
  std::shared_ptr<ZVUIAlertView> alertView_;
  bool tableOpen_ = false;
  int lastSentHue_ = -1;
  double lastPickTime_ = -1e9;
};
