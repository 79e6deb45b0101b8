#pragma once

#include <memory>
#include <string>

#include "platform/uikit/controls/UICollectionView.h"

class UIColor;
class UILabel;

// One chip of the option grid: a centred text on a rounded, grey-bordered cell.
class ZVSelectCollectionViewCell : public UICollectionViewCell {
 public:
  ZVSelectCollectionViewCell();

  void setContent(const std::string& content, CGSize andSize, double andFontSize,
                  const std::shared_ptr<UIColor>& andBackgroundColor, const std::shared_ptr<UIColor>& andTextColor);
  std::shared_ptr<UILabel> contentLabel() const { return contentLabel_; }

 private:
  std::shared_ptr<UILabel> contentLabel_;
};
