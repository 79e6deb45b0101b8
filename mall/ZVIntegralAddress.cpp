/*
 * Shows one address in one of three layouts: the exchange form, the address form with pin and
 * button, and a plain form with neither. The constructor makes the subviews for all of them;
 * setModel fills in the texts, hides what the form doesn't use and asks for a new layout, and
 * layoutSubviews then places the rest by the stored flags. Callers get the height from
 * heightForAddress, so its margins, font sizes and added heights must change together with those
 * in setModel and layoutSubviews.
 */
#include "mall/ZVIntegralAddress.h"

#include "common/NSString+Helper.h"
#include "common/ZVHelper.h"
#include "mall/ZVAddressModel.h"
#include "mall/ZVMallStyle.h"
#include "platform/quartz/CALayer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

using ZVMallStyle::grey;

namespace {

// Address form: a 50-point margin for the pin, 35 for the button.
constexpr CGFloat kLeft = 50;
constexpr CGFloat kRight = 35;
// Exchange form: plain margins.
constexpr CGFloat kExchangeMargin = 15;

std::shared_ptr<UILabel> label(CGFloat size, const std::shared_ptr<UIColor>& colour) {
  auto made = std::make_shared<UILabel>();
  made->setFont(UIFont::systemFontOfSize(size));
  made->setTextColor(colour);
  return made;
}

}  // namespace

std::shared_ptr<ZVIntegralAddress> ZVIntegralAddress::initIsAddress(bool isAddress) {
  return std::make_shared<ZVIntegralAddress>(isAddress);
}

ZVIntegralAddress::ZVIntegralAddress(bool isAddress) : isAddress_(isAddress) {
  setBackgroundColor(UIColor::whiteColor());
  receiverName_ = label(15, grey(51));
  addSubview(receiverName_);
  receiverPhone_ = label(15, grey(51));
  receiverPhone_->setTextAlignment(NSTextAlignment::Right);
  addSubview(receiverPhone_);
  receiverAdress_ = label(14, grey(102));
  // The caption is fixed here; setModel just shows or hides it.
  receiverAdress_->setText(NSLocalizedString("m_delivery_to"));
  addSubview(receiverAdress_);
  addressLabel_ = label(15, grey(102));
  addressLabel_->setNumberOfLines(0);
  addSubview(addressLabel_);
  pinView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, 22, 22));
  pinView_->setImage(UIImage::imageNamed("address_pin"));
  addSubview(pinView_);
  addressBtn_ = std::make_shared<UIButton>(CGRectMake(0, 0, 30, 30));
  addressBtn_->addTarget(this, [this](UIControl*) { addressBtnClick(); }, UIControlEventTouchUpInside);
  addSubview(addressBtn_);
  // Brings the flags, hidden states and button image into step before a model arrives. It needs
  // the subviews made above.
  setModel(nullptr, false, false);
}

// A separator goes in only between two parts that aren't empty. Outside Chinese, "Guangdong",
// "Shenzhen" and "1 Main Road" give "Guangdong Shenzhen, 1 Main Road"; without a province it is
// "Shenzhen, 1 Main Road".
std::string ZVIntegralAddress::addressText(const ZVAddressModel& model) {
  // Chinese writes province and city together; other languages part them.
  const bool chinese = ZVHelper::getPreferredLanguage().rfind("zh", 0) == 0;
  std::string text = model.province;
  if (!chinese && !text.empty() && !model.city.empty()) text += " ";
  text += model.city;
  if (!text.empty() && !model.address.empty()) text += chinese ? "" : ", ";
  return text + model.address;
}

CGFloat ZVIntegralAddress::heightForAddress(const std::string& address, CGFloat width, bool isExchange) {
  if (isExchange) {
    // The 58 is the 48 points above the address plus 10 below it: a text 40 high needs 98.
    return NSStringHelper::autoLayoutHeightWithFontSize(address, 14, static_cast<int>(width - 2 * kExchangeMargin)) + 58;
  }
  // The 70 is the 45 points above the address plus 25 below. At a width of 375 the text is
  // measured at 375 - 50 - 35 = 290.
  return NSStringHelper::autoLayoutHeightWithFontSize(address, 15, static_cast<int>(width - kLeft - kRight)) + 70;
}

// A null model is allowed and empties the texts, so nothing of an earlier address remains.
void ZVIntegralAddress::setModel(const std::shared_ptr<ZVAddressModel>& model, bool isAddressList, bool isExchange) {
  model_ = model;
  isAddressList_ = isAddressList;
  isExchange_ = isExchange;
  receiverName_->setText(model ? model->name : "");
  receiverPhone_->setText(model ? model->tel : "");
  addressLabel_->setText(model ? addressText(*model) : "");
  addressLabel_->setFont(UIFont::systemFontOfSize(isExchange ? 14 : 15));
  // The exchange form wins over the flag given at construction: even a view made with isAddress
  // true loses its pin and button there.
  const bool withControls = isAddress_ && !isExchange;
  pinView_->setHidden(!withControls);
  addressBtn_->setHidden(!withControls);
  receiverAdress_->setHidden(!isExchange);
  addressBtn_->setImage(UIImage::imageNamed(isAddressList ? "address_edit" : "arrow_right"), UIControlStateNormal);
  setNeedsLayout();
}

void ZVIntegralAddress::layoutSubviews() {
  UIView::layoutSubviews();
  const CGSize size = bounds().size;
  if (isExchange_) {
    const CGFloat width = size.width - 2 * kExchangeMargin;
    receiverAdress_->setFrame(CGRectMake(kExchangeMargin, 8, width, 18));
    receiverName_->setFrame(CGRectMake(kExchangeMargin, 26, width * 0.5, 20));
    receiverPhone_->setFrame(CGRectMake(kExchangeMargin + width * 0.5, 26, width * 0.5, 20));
    // Must use the font size setModel chose for this form, 14 here and 15 below, or the frame
    // won't fit the text.
    const double h = NSStringHelper::autoLayoutHeightWithFontSize(addressLabel_->text(), 14, static_cast<int>(width));
    addressLabel_->setFrame(CGRectMake(kExchangeMargin, 48, width, h));
    return;
  }
  const CGFloat left = isAddress_ ? kLeft : kExchangeMargin;
  const CGFloat width = size.width - left - (isAddress_ ? kRight : kExchangeMargin);
  receiverName_->setFrame(CGRectMake(left, 15, width * 0.55, 20));
  receiverPhone_->setFrame(CGRectMake(left + width * 0.55, 15, width * 0.45, 20));
  const double h = NSStringHelper::autoLayoutHeightWithFontSize(addressLabel_->text(), 15, static_cast<int>(width));
  addressLabel_->setFrame(CGRectMake(left, 45, width, h));
  pinView_->setCenter(CGPointMake(kLeft / 2, size.height / 2));
  // Starts 2 points inside the right margin and ends 3 points before the edge, clear of the texts,
  // which stop where the margin begins.
  addressBtn_->setFrame(CGRectMake(size.width - kRight + 2, (size.height - 30) / 2, 30, 30));
}

// Before an address is set the block is called with null, so it has to expect that.
void ZVIntegralAddress::addressBtnClick() {
  const auto model = model_;  // the block may hand this view another address
  if (btnClickBlock) btnClickBlock(model);
}
