#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/uikit/controls/UITableViewCell.h"

class UIImageView;
class UILabel;
class ZVAddressModel;
class ZVIntegralAddress;

// One address of the address book: the address block with its Edit button,
// and below it the default mark, whose tap makes the address the default.
class ZVAddressListCell : public UITableViewCell {
 public:
  explicit ZVAddressListCell(const std::string& reuseIdentifier);

  void setModel(const std::shared_ptr<ZVAddressModel>& model);
  std::shared_ptr<ZVAddressModel> model() const { return model_; }
  void TapGestureRecognizer();

  // Edit this address (the block gets the row's address).
  std::function<void(const std::shared_ptr<ZVAddressModel>&)> addressBlock;
  // Make this address the default.
  std::function<void(const std::shared_ptr<ZVAddressModel>&)> defaultBlock;

  std::shared_ptr<ZVIntegralAddress> addressView() const { return addressView_; }
  std::shared_ptr<UIImageView> didSelectedImageView() const { return didSelectedImageView_; }
  std::shared_ptr<UIView> setDefaultView() const { return setDefaultView_; }
  std::shared_ptr<UILabel> setDefaultLabel() const { return setDefaultLabel_; }

  void layoutSubviews() override;

  static constexpr CGFloat kRowHeight = 131;
  static constexpr CGFloat kDefaultBandHeight = 40;

 private:
  std::shared_ptr<ZVIntegralAddress> addressView_;
  std::shared_ptr<UIImageView> didSelectedImageView_;
  std::shared_ptr<UIView> setDefaultView_;
  std::shared_ptr<UILabel> setDefaultLabel_;
  std::shared_ptr<UIView> topHorizontalLine_;
  std::shared_ptr<UIView> bottomHorizontalLine_;
  std::shared_ptr<ZVAddressModel> model_;
  int64_t defaultFlag_ = 0;
  bool isSelected_ = false;
  int index_ = 0;
};
