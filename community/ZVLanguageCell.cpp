#include "community/ZVLanguageCell.h"

#include "community/ZVLanguageModel.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"

namespace {
constexpr CGFloat kPanelWidth = 200;
}

ZVLanguageCell::ZVLanguageCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  setBackgroundColor(UIColor::clearColor());
  languageLabel_ = std::make_shared<UILabel>(CGRectMake(16, 0, kPanelWidth - 70, 50));
  languageLabel_->setFont(UIFont::systemFontOfSize(15));
  languageLabel_->setTextColor(UIColor::colorWithWhite(0.15, 1));
  contentView()->addSubview(languageLabel_);
  button_ = UIButton::buttonWithType(UIButtonTypeCustom);
  button_->setFrame(CGRectMake(kPanelWidth - 50, 10, 30, 30));
  button_->setImage(UIImage::imageNamed("zv_fans_untick"), UIControlStateNormal);
  button_->setImage(UIImage::imageNamed("zv_fans_tick"), UIControlStateSelected);
  button_->addTarget(this, [this](UIControl*) { lanugaugeBtnClick(); }, UIControlEventTouchUpInside);
  contentView()->addSubview(button_);
}

void ZVLanguageCell::getDataWithModel(const std::shared_ptr<ZVLanguageEntity>& model,
                                      const std::vector<std::shared_ptr<ZVLanguageEntity>>& andArray) {
  model_ = model;
  dataArray_ = andArray;
  languageLabel_->setText(model ? model->language : "");
  button_->setSelected(model && model->isSelected);
}

void ZVLanguageCell::lanugaugeBtnClick() {
  if (!model_) return;
  model_->isSelected = !model_->isSelected;
  button_->setSelected(model_->isSelected);
  if (allBlock) allBlock();
}
