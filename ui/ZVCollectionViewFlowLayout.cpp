/*
 * Takes the line breaks and vertical positions from the standard flow layout and recalculates only
 * the x of each item. Both overrides end in the same per-item calculation, so a query by rect and
 * a query by index path agree. The neighbours are read through the base class, which gives their
 * unshifted frames and avoids recursion.
 */
#include "ui/ZVCollectionViewFlowLayout.h"

std::vector<UICollectionViewLayoutAttributes> ZVCollectionViewFlowLayout::layoutAttributesForElementsInRect(
    CGRect rect) const {
  std::vector<UICollectionViewLayoutAttributes> copies = UICollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
  for (auto& a : copies) {
    // Headers and footers carry an element kind and keep the frame the base layout gave them.
    if (!a.representedElementKind.empty()) continue;
    if (auto placed = layoutAttributesForItemAtIndexPath(a.indexPath)) a.frame = placed->frame;
  }
  return copies;
}

CGFloat ZVCollectionViewFlowLayout::leftInset(int64_t section) const {
  UIEdgeInsets inset = sectionInset;
  if (UICollectionView* cv = collectionView()) {
    if (auto fd = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(cv->delegate())) {
      // An inset from the delegate takes precedence over the layout's own sectionInset, which
      // stays in use when the delegate gives none.
      if (auto asked = fd->collectionViewLayoutInsetForSectionAtIndex(cv, const_cast<ZVCollectionViewFlowLayout*>(this),
                                                                       section))
        inset = *asked;
    }
  }
  return inset.left;
}

std::optional<UICollectionViewLayoutAttributes> ZVCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    NSIndexPath ip) const {
  auto base = UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(ip);
  if (!base) return base;
  // Walk back to the first item of this line, then lay the line out from the left.
  int64_t first = ip.item();
  // Stops at item 0 or at the first neighbour with a different centre line, leaving first at the
  // start of this line.
  while (first > 0) {
    auto before = UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
        NSIndexPath::indexPathForItem(first - 1, ip.section()));
    // Items of one line share their centre line.
    if (!before || CGRectGetMidY(before->frame) != CGRectGetMidY(base->frame)) break;
    --first;
  }
  CGFloat x = leftInset(ip.section());
  // Adds up the widths before this item: with an inset of 10, spacing 8 and earlier widths of 50
  // and 70, the third item starts at 10 + 58 + 78 = 146.
  for (int64_t i = first; i < ip.item(); ++i) {
    auto item = UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(i, ip.section()));
    if (item) x += item->frame.size.width + spacing_;
  }
  base->frame.origin.x = x;
  return base;
}
