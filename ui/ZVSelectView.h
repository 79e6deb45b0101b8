/*
 * Declares a chip grid that serves as data source and delegate of the collection view it owns. The
 * texts and the chosen row live here, and the collection view asks for them through the overrides.
 * Changing the texts therefore takes two steps: setArry, then collectReloadData. A caller that
 * sizes itself to the chips passes a block to reloadFrame, once for each height it wants to be
 * told.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"
#include "platform/uikit/controls/UICollectionView.h"

class UIColor;

// A wrapping grid of text chips (the goods option panel). A tap on a chip
// records it as chosen and calls the choice block; the chosen chip shows its
// colour from the next collectReloadData on.
class ZVSelectView : public UIView, public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
 public:
  using SelectedBlock = std::function<void(const std::string& text, int64_t row)>;
  // Told the height the chips need, once it is known after a reload.
  using CellBlock = std::function<void(CGFloat height)>;

  // Creates the collection view and connects it to this view, which needs a shared_ptr and so
  // can't happen in the constructor. andBackgroundColor goes to both the view and the collection
  // view behind the chips.
  static std::shared_ptr<ZVSelectView> initWithFrame(CGRect frame, const std::vector<std::string>& andDataArry,
                                                     double andSpacing, double andFontSize,
                                                     const std::shared_ptr<UIColor>& andBackgroundColor,
                                                     const std::shared_ptr<UIColor>& andItemBackgroundColor,
                                                     const std::shared_ptr<UIColor>& andItemSelectedColor,
                                                     const std::shared_ptr<UIColor>& andTextColor,
                                                     SelectedBlock andBlock);
  // Leaves collectionView_ null, which is why the methods that use it check it first.
  explicit ZVSelectView(CGRect frame);  // use initWithFrame

  const std::vector<std::string>& arry() const { return arry_; }
  // Stores the texts without refreshing the grid.
  void setArry(const std::vector<std::string>& arry) { arry_ = arry; }
  const SelectedBlock& collectionSelectedBlock() const { return collectionSelectedBlock_; }
  void setCollectionSelectedBlock(SelectedBlock block) { collectionSelectedBlock_ = std::move(block); }
  const CellBlock& celllBlock() const { return celllBlock_; }

  // Keeps the block and tells it the chips' height once it is known.
  void reloadFrame(CellBlock block);
  void collectReloadData();

  std::shared_ptr<UICollectionView> collectionView() const { return collectionView_; }
  // Index into arry() of the last chip tapped, or -1 before the first tap.
  int64_t selectedRow() const { return selected_; }
  static constexpr CGFloat kChipHeight = 30;
  // Total added to the measured text width; the text is centred, so about 15 points fall on each
  // side.
  static constexpr CGFloat kChipPadding = 30;

  void layoutSubviews() override;

  // Collection data source and flow-layout delegate.
  int64_t collectionViewNumberOfItemsInSection(UICollectionView* cv, int64_t section) override;
  std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView* cv,
                                                                            NSIndexPath ip) override;
  void collectionViewDidSelectItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) override;
  // The cell method calls this too, with a null layout, so an implementation must not rely on that
  // argument.
  CGSize collectionViewLayoutSizeForItemAtIndexPath(UICollectionView* cv, UICollectionViewLayout* layout,
                                                    NSIndexPath ip) override;
  std::optional<UIEdgeInsets> collectionViewLayoutInsetForSectionAtIndex(UICollectionView* cv,
                                                                         UICollectionViewLayout* layout,
                                                                         int64_t section) override;
  CGFloat collectionViewLayoutMinimumLineSpacingForSectionAtIndex(UICollectionView* cv,
                                                                  UICollectionViewLayout* layout,
                                                                  int64_t section) override;
  CGFloat collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(UICollectionView* cv,
                                                                       UICollectionViewLayout* layout,
                                                                       int64_t section) override;

 private:
  // Called from reloadFrame and from each layout pass. Does nothing without a block, without a
  // collection view, or once the height has been told.
  void reportHeight();

  std::vector<std::string> arry_;
  SelectedBlock collectionSelectedBlock_;
  // Kept after its call; reloadFrame replaces it.
  CellBlock celllBlock_;
  std::shared_ptr<UICollectionView> collectionView_;
  double spacing_ = 10;
  double fontSize_ = 14;
  std::shared_ptr<UIColor> itemBackgroundColor_;
  std::shared_ptr<UIColor> itemSelectedColor_;
  std::shared_ptr<UIColor> textColor_;
  // Changed by taps alone, and compared with the item index when a cell is filled.
  int64_t selected_ = -1;
  // True once the block has been told; reloadFrame is what clears it.
  bool heightComputed_ = false;
};
