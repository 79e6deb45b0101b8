#pragma once

#include <optional>
#include <vector>

#include "platform/uikit/controls/UICollectionView.h"

// A flow layout that packs the items of each line from its left edge, the
// spacing apart, instead of spreading them over the line.
class ZVCollectionViewFlowLayout : public UICollectionViewFlowLayout {
 public:
  explicit ZVCollectionViewFlowLayout(double spacing) : spacing_(spacing) {}
  static std::shared_ptr<ZVCollectionViewFlowLayout> initWithSpacing(double spacing) {
    return std::make_shared<ZVCollectionViewFlowLayout>(spacing);
  }
  double spacing() const { return spacing_; }

  std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const override;
  std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(NSIndexPath ip) const override;

 private:
  CGFloat leftInset(int64_t section) const;
  double spacing_;
};
