#pragma once

// The rows of the confirm screen: the address, the no-address row and the goods.
#include <functional>
#include <memory>

#include "platform/uikit/controls/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;
class ZVAddressModel;
class ZVIntegralAddress;
class ZVProductModel;

// The address the order goes to; the block's arrow chooses another.
class ZVConfirmAddressCell : public UITableViewCell {
 public:
  explicit ZVConfirmAddressCell(const std::string& reuseIdentifier);
  void setModel(const std::shared_ptr<ZVAddressModel>& model);
  std::shared_ptr<ZVAddressModel> model() const { return model_; }
  std::shared_ptr<ZVIntegralAddress> addressView() const { return addressView_; }
  // The row's height for the address.
  static CGFloat heightFor(const std::shared_ptr<ZVAddressModel>& model);

  std::function<void()> addressBlock;

 private:
  std::shared_ptr<ZVIntegralAddress> addressView_;
  std::shared_ptr<ZVAddressModel> model_;
};

// Shown while the rider has no address: its button adds one.
class ZVConfirmEidtAddressCell : public UITableViewCell {
 public:
  explicit ZVConfirmEidtAddressCell(const std::string& reuseIdentifier);
  std::shared_ptr<UILabel> editLabel() const { return editLabel_; }
  std::shared_ptr<UIButton> editBtn() const { return editBtn_; }
  void layoutSubviews() override;

  std::function<void()> block;
  static constexpr CGFloat kHeight = 70;

 private:
  std::shared_ptr<UILabel> editLabel_;
  std::shared_ptr<UIButton> editBtn_;
};

// The goods: picture, name, price with the coin, and the count.
class ZVConfirmOrderCell : public UITableViewCell {
 public:
  explicit ZVConfirmOrderCell(const std::string& reuseIdentifier);
  void setModel(const std::shared_ptr<ZVProductModel>& model);
  std::shared_ptr<UIImageView> imgView() const { return imgView_; }
  std::shared_ptr<UILabel> nameLabel() const { return nameLabel_; }
  std::shared_ptr<UILabel> priceLabel() const { return priceLabel_; }
  std::shared_ptr<UILabel> remarkLabel() const { return remarkLabel_; }
  std::shared_ptr<UIImageView> coinImgView() const { return coinImgView_; }

  static constexpr CGFloat kHeight = 100;

 private:
  std::shared_ptr<UIImageView> imgView_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UILabel> priceLabel_;
  std::shared_ptr<UILabel> remarkLabel_;
  std::shared_ptr<UIImageView> coinImgView_;
};
