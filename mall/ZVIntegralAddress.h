#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/UIView.h"

class UIButton;
class UIImageView;
class UILabel;
class ZVAddressModel;

// One delivery address: receiver and phone on the first line, the address
// below. In its address form (initIsAddress true) a pin stands on the left
// and the button on the right reports the address through btnClickBlock:
// an arrow to choose another in the confirm screen, "Edit" in the address
// list. The exchange form (the record rows) shows the address compactly,
// without pin or button.
class ZVIntegralAddress : public UIView {
 public:
  static std::shared_ptr<ZVIntegralAddress> initIsAddress(bool isAddress);
  explicit ZVIntegralAddress(bool isAddress);

  void setModel(const std::shared_ptr<ZVAddressModel>& model, bool isAddressList, bool isExchange);
  std::shared_ptr<ZVAddressModel> model() const { return model_; }
  void addressBtnClick();

  // The height the block needs at a width for the model's address text.
  static CGFloat heightForAddress(const std::string& address, CGFloat width, bool isExchange);
  // The whole address as one line of text: province, city and street.
  static std::string addressText(const ZVAddressModel& model);

  std::function<void(const std::shared_ptr<ZVAddressModel>&)> btnClickBlock;

  std::shared_ptr<UILabel> receiverName() const { return receiverName_; }
  std::shared_ptr<UILabel> receiverPhone() const { return receiverPhone_; }
  std::shared_ptr<UILabel> receiverAdress() const { return receiverAdress_; }
  std::shared_ptr<UILabel> addressLabel() const { return addressLabel_; }
  std::shared_ptr<UIButton> addressBtn() const { return addressBtn_; }
  std::shared_ptr<UIImageView> pinView() const { return pinView_; }

  void layoutSubviews() override;

 private:
  bool isAddress_;
  bool isAddressList_ = false;
  bool isExchange_ = false;
  std::shared_ptr<ZVAddressModel> model_;
  std::shared_ptr<UILabel> receiverName_;
  std::shared_ptr<UILabel> receiverPhone_;
  std::shared_ptr<UILabel> receiverAdress_;  // the caption before the address
  std::shared_ptr<UILabel> addressLabel_;
  std::shared_ptr<UIButton> addressBtn_;
  std::shared_ptr<UIImageView> pinView_;
};
