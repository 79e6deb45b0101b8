#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/controls/UITableViewCell.h"

class UIButton;
class UILabel;
class ZVLanguageEntity;

// One language partition of the pop-up, with its tick.
class ZVLanguageCell : public UITableViewCell {
 public:
  ZVLanguageCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

  void getDataWithModel(const std::shared_ptr<ZVLanguageEntity>& model,
                        const std::vector<std::shared_ptr<ZVLanguageEntity>>& andArray);
  // The tick: turns the partition on or off, then tells the pop-up.
  void lanugaugeBtnClick();

  std::shared_ptr<UILabel> languageLabel() const { return languageLabel_; }
  std::shared_ptr<UIButton> button() const { return button_; }
  std::shared_ptr<ZVLanguageEntity> model() const { return model_; }
  std::function<void()> allBlock;

 private:
  std::shared_ptr<UILabel> languageLabel_;
  std::shared_ptr<UIButton> button_;
  std::shared_ptr<ZVLanguageEntity> model_;
  std::vector<std::shared_ptr<ZVLanguageEntity>> dataArray_;
};
