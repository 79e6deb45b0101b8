/*
 * Places items in lines, then keeps views only for the elements inside the visible bounds. Data
 * flows one way: relayout asks the data source for counts, prepareLayout turns counts and sizes
 * into frames, and tile compares those frames with the bounds, queues views that left and fetches
 * views that came in. Every reload, invalidation and layout pass ends in tile, and relayout has to
 * run before it whenever counts or sizes changed. Touches travel from a cell to the collection
 * through a weak pointer, and selection lives in the collection as index paths, so it outlasts the
 * cells that show it.
 */
#include "platform/uikit/controls/UICollectionView.h"

#include <algorithm>
#include <set>



namespace {
// Cap on spare cells per reuse identifier. A cell that arrives at a full queue is not kept, and is
// freed once nothing else holds it.
constexpr size_t kReuseQueueLimit = 64;
}

// Cells.

UICollectionViewCell::UICollectionViewCell() : UICollectionViewCell(CGRectZero) {}

// The content view is made here but not attached: no shared_ptr owns the cell during construction,
// and the subview calls wait for one. contentView() attaches it later.
UICollectionViewCell::UICollectionViewCell(CGRect frame) : UICollectionReusableView(frame) {
  contentView_ = std::make_shared<UIView>(bounds());
  contentView_->setBackgroundColor(UIColor::clearColor());
}

// Attaches the content view on the first call made after a shared_ptr owns the cell. updateLook
// runs at the same moment because a selected background given during construction could not be
// inserted then.
std::shared_ptr<UIView> UICollectionViewCell::contentView() {
  if (contentView_->superview().get() != this && !weak_from_this().expired()) {
    addSubview(contentView_);
    updateLook();
  }
  return contentView_;
}

void UICollectionViewCell::setBackgroundView(const std::shared_ptr<UIView>& view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = view;
  // Index 0 puts it behind all other subviews. In a constructor the view is only stored, since the
  // cell has no owner yet.
  if (view && !weak_from_this().expired()) insertSubview(view, 0);
  setNeedsLayout();
}

void UICollectionViewCell::setSelectedBackgroundView(const std::shared_ptr<UIView>& view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = view;
  updateLook();
}

// Keeps the selected background in the view tree only while the cell is selected or highlighted.
// Calling it again in the same state changes nothing, so every setter can call it freely.
void UICollectionViewCell::updateLook() {
  if (!selectedBackgroundView_ || weak_from_this().expired()) return;
  if (selected_ || highlighted_) {
    if (selectedBackgroundView_->superview().get() != this) {
      selectedBackgroundView_->setFrame(bounds());
      // With a background view at index 0 the selected background goes in at 1, above it and below
      // the content; without one it takes index 0.
      insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
    }
  } else {
    selectedBackgroundView_->removeFromSuperview();
  }
}

void UICollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  updateLook();
}

void UICollectionViewCell::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  updateLook();
}

void UICollectionViewCell::prepareForReuse() {
  // Writes both flags directly and refreshes once. The virtual setters are not called, so a
  // subclass that draws in setSelected must also reset itself in its own prepareForReuse.
  selected_ = highlighted_ = false;
  updateLook();
}

void UICollectionViewCell::layoutSubviews() {
  // Called for its side effect: this is where a cell whose contentView() was never asked for gets
  // its content view attached.
  contentView();
  contentView_->setFrame(bounds());
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(bounds());
}

void UICollectionViewCell::touchesBegan(const UITouchSet&, const UIEvent*) {
  if (auto c = collection_.lock()) c->cellTouchBegan(this);
}

void UICollectionViewCell::touchesEnded(const UITouchSet& touches, const UIEvent*) {
  // The delegate may reload the collection from inside the tap, which can drop the last other
  // reference to this cell. This one keeps it alive until the call returns.
  auto keep = self();
  // An empty touch set counts as outside, so it ends the highlight without a tap.
  bool inside = !touches.empty() && pointInside((*touches.begin())->locationInView(self()), nullptr);
  if (auto c = collection_.lock()) c->cellTouchEnded(this, inside);
}

void UICollectionViewCell::touchesCancelled(const UITouchSet&, const UIEvent*) {
  if (auto c = collection_.lock()) c->cellTouchEnded(this, false);
}

// Layouts.

void UICollectionViewLayout::invalidateLayout() {
  // A layout attached to no collection has nothing to refresh; its places are computed when a
  // collection next runs relayout.
  if (collectionView_) collectionView_->layoutInvalidated();
}

// Walks the sections with a running position along the scroll axis and records header, items and
// footer in that order. Example: vertical, width 320, items 50 wide, spacing 10, no insets. Five
// items use 290, a sixth would need 350, so the line holds five. The spare width makes the gap
// (320 - 250) / 4 = 17.5, and the items start at 0, 67.5, 135, 202.5 and 270.
void UICollectionViewFlowLayout::prepareLayout() {
  all_.clear();
  items_.clear();
  contentSize_ = {0, 0};
  UICollectionView* cv = collectionView();
  if (!cv) return;
  // Null when the delegate is absent or is not a flow layout delegate; the layout's own properties
  // then apply throughout.
  auto fd = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(cv->delegate());
  bool vertical = scrollDirection == UICollectionViewScrollDirection::Vertical;
  CGSize view = cv->bounds().size;
  // Work in "along" (the line) and "across" (the scroll) axes.
  auto along = [&](CGSize s) { return vertical ? s.width : s.height; };
  // With these helpers one algorithm serves both scroll directions. For vertical scrolling a line
  // runs along the width and lines stack along the height; for horizontal the two swap.
  auto across = [&](CGSize s) { return vertical ? s.height : s.width; };
  // Turns (along, across) positions and lengths back into x, y, width and height.
  auto rect = [&](CGFloat a, CGFloat c, CGFloat la, CGFloat lc) {
    return vertical ? CGRectMake(a, c, la, lc) : CGRectMake(c, a, lc, la);
  };
  CGFloat lineLength = along(view);
  CGFloat pos = 0;  // across
  for (int64_t s = 0; s < cv->numberOfSections(); ++s) {
    UIEdgeInsets in = sectionInset;
    if (fd) {
      if (auto i = fd->collectionViewLayoutInsetForSectionAtIndex(cv, this, s)) in = *i;
    }
    CGFloat lineSpacing = minimumLineSpacing, itemSpacing = minimumInteritemSpacing;
    if (fd) {
      CGFloat v = fd->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(cv, this, s);
      // Zero is a real answer and removes the spacing; only a negative value falls back to the
      // property.
      if (v >= 0) lineSpacing = v;
      v = fd->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(cv, this, s);
      if (v >= 0) itemSpacing = v;
    }
    CGSize header = headerReferenceSize, footer = footerReferenceSize;
    if (fd) {
      CGSize h = fd->collectionViewLayoutReferenceSizeForHeaderInSection(cv, this, s);
      // Both dimensions must be non-negative, or the whole size is ignored.
      if (h.width >= 0 && h.height >= 0) header = h;
      CGSize f = fd->collectionViewLayoutReferenceSizeForFooterInSection(cv, this, s);
      if (f.width >= 0 && f.height >= 0) footer = f;
    }
    // Only the size along the scroll axis matters: a header is stretched over the full line and
    // ignores the section inset. At zero there is no header and none is asked for. Headers and
    // footers stay out of items_, since they share item 0's index path and would clash with it.
    if (across(header) > 0) {
      all_.push_back({NSIndexPath::indexPathForItem(0, s), rect(0, pos, lineLength, across(header)),
                      UICollectionElementKindSectionHeader});
      pos += across(header);
    }
    // The first pair insets the ends of each line; the second pads the section before its first
    // line and after its last. For horizontal scrolling the roles of left/right and top/bottom
    // swap.
    CGFloat before = vertical ? in.left : in.top, after = vertical ? in.right : in.bottom;
    CGFloat lead = vertical ? in.top : in.left, trail = vertical ? in.bottom : in.right;
    pos += lead;
    // Insets larger than the view would give a negative length; at zero each line still takes one
    // item.
    CGFloat room = std::max<CGFloat>(0, lineLength - before - after);
    int64_t n = cv->numberOfItemsInSection(s);
    int64_t i = 0;
    bool firstLine = true;
    while (i < n) {
      // Gather one line.
      std::vector<CGSize> sizes;
      CGFloat used = 0;
      for (int64_t j = i; j < n; ++j) {
        CGSize sz = itemSize;
        if (fd) {
          CGSize asked = fd->collectionViewLayoutSizeForItemAtIndexPath(cv, this, NSIndexPath::indexPathForItem(j, s));
          if (asked.width >= 0 && asked.height >= 0) sz = asked;
        }
        CGFloat need = along(sz) + (sizes.empty() ? 0 : itemSpacing);
        // The first item is accepted even if it is wider than the room. That guarantees each pass
        // consumes at least one item, without which the outer loop would never end. The small
        // tolerance keeps an exact fit from being split by rounding.
        if (!sizes.empty() && used + need > room + 1e-6) break;
        sizes.push_back(sz);
        used += need;
      }
      // Spacing goes between lines only, not before the first or after the last.
      if (!firstLine) pos += lineSpacing;
      firstLine = false;
      CGFloat thickness = 0;
      for (auto& sz : sizes) thickness = std::max(thickness, across(sz));
      CGFloat gap = itemSpacing;
      if (sizes.size() > 1) {
        CGFloat sum = 0;
        for (auto& sz : sizes) sum += along(sz);
        // Spreads the leftover room between the items, never going below the asked spacing. The
        // last line is treated the same way: two 50-wide items in a room of 320 get a gap of 220
        // and sit at 0 and 270.
        gap = std::max(itemSpacing, (room - sum) / static_cast<CGFloat>(sizes.size() - 1));
      }
      CGFloat a = before;
      for (size_t k = 0; k < sizes.size(); ++k) {
        NSIndexPath ip = NSIndexPath::indexPathForItem(i + static_cast<int64_t>(k), s);
        // Centres each item in the thickness of its line: a 30-high item in a 50-high line starts
        // 10 lower.
        CGFloat c = pos + (thickness - across(sizes[k])) / 2;
        // The index must be taken before the push, when the size of all_ is the position the new
        // entry will get.
        items_[ip] = all_.size();
        all_.push_back({ip, rect(a, c, along(sizes[k]), across(sizes[k])), ""});
        a += along(sizes[k]) + gap;
      }
      pos += thickness;
      i += static_cast<int64_t>(sizes.size());
    }
    pos += trail;
    if (across(footer) > 0) {
      all_.push_back({NSIndexPath::indexPathForItem(0, s), rect(0, pos, lineLength, across(footer)),
                      UICollectionElementKindSectionFooter});
      pos += across(footer);
    }
  }
  // The content is exactly as large as the view across the lines, so the layout itself asks for
  // scrolling in one direction only.
  contentSize_ = vertical ? CGSizeMake(view.width, pos) : CGSizeMake(pos, view.height);
}

// Scans all recorded elements, so the cost grows with the total number of items, not the visible
// ones. Results keep the layout order.
std::vector<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(
    CGRect r) const {
  std::vector<UICollectionViewLayoutAttributes> out;
  for (const auto& a : all_) {
    if (CGRectIntersectsRect(a.frame, r)) out.push_back(a);
  }
  return out;
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    NSIndexPath ip) const {
  auto it = items_.find(ip);
  if (it == items_.end()) return std::nullopt;
  return all_[it->second];
}

// The collection view.

UICollectionView::UICollectionView(CGRect frame, const std::shared_ptr<UICollectionViewLayout>& layout)
    : UIScrollView(frame), layout_(layout ? layout : std::make_shared<UICollectionViewFlowLayout>()) {
  // The layout's back pointer is raw and not owning; the destructor and setCollectionViewLayout
  // have to clear it, or it would dangle.
  layout_->collectionView_ = this;
  setBackgroundColor(UIColor::blackColor());
}

UICollectionView::~UICollectionView() {
  // The layout may have been handed to another collection view since; its pointer is cleared only
  // if it still names this one.
  if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
}

void UICollectionView::setCollectionViewLayout(const std::shared_ptr<UICollectionViewLayout>& layout) {
  if (!layout) return;
  // Detached first, so later changes to the old layout no longer reach this view. This also works
  // when the same layout is set again.
  if (layout_) layout_->collectionView_ = nullptr;
  layout_ = layout;
  layout_->collectionView_ = this;
  layoutInvalidated();
}

void UICollectionView::setDataSource(const std::shared_ptr<UICollectionViewDataSource>& ds) {
  dataSource_ = ds;
  // Marks the content as unloaded, so the next layout pass runs a full reloadData against the new
  // source.
  loaded_ = false;
  setNeedsLayout();
}

void UICollectionView::setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d) {
  collectionDelegate_ = d;
  // The base class keeps its own reference for scroll callbacks; this class keeps the typed one
  // for selection and sizes. Both must be set together.
  UIScrollView::setDelegate(d);
  // The new delegate may answer sizes and insets differently, so the places are recomputed. Before
  // the first load there are none yet.
  if (loaded_) layoutInvalidated();
}

void UICollectionView::setBackgroundView(const std::shared_ptr<UIView>& view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = view;
  if (view) insertSubview(view, 0);
  setNeedsLayout();
}

void UICollectionView::registerClass(CellFactory factory, const std::string& identifier) {
  cellFactories_[identifier] = std::move(factory);
}

void UICollectionView::registerClass(ViewFactory factory, const std::string& kind, const std::string& identifier) {
  // The newline keeps pairs apart that would otherwise join to the same text, such as "ab" with
  // "c" and "a" with "bc".
  viewFactories_[kind + "\n" + identifier] = std::move(factory);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, NSIndexPath) {
  auto& queue = cellQueue_[identifier];
  if (!queue.empty()) {
    // Takes the cell queued last. prepareForReuse runs here, as the cell leaves the queue, and not
    // for newly made cells.
    auto cell = queue.back();
    queue.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto it = cellFactories_.find(identifier);
  // A missing factory, an empty one and one that returns null all end in the plain cell below.
  std::shared_ptr<UICollectionViewCell> cell = it != cellFactories_.end() && it->second ? it->second() : nullptr;
  if (!cell) cell = std::make_shared<UICollectionViewCell>();
  // enqueue later uses this identifier to pick the queue, so it must match the one asked for here.
  cell->reuseIdentifier_ = identifier;
  return cell;
}

std::shared_ptr<UICollectionReusableView> UICollectionView::dequeueReusableSupplementaryViewOfKind(
    const std::string& kind, const std::string& identifier, NSIndexPath) {
  std::string key = kind + "\n" + identifier;
  auto& queue = viewQueue_[key];
  if (!queue.empty()) {
    auto view = queue.back();
    queue.pop_back();
    view->prepareForReuse();
    return view;
  }
  auto it = viewFactories_.find(key);
  std::shared_ptr<UICollectionReusableView> view = it != viewFactories_.end() && it->second ? it->second() : nullptr;
  if (!view) view = std::make_shared<UICollectionReusableView>();
  view->reuseIdentifier_ = identifier;
  return view;
}

size_t UICollectionView::reusableCellCount() const {
  size_t n = 0;
  for (const auto& [id, q] : cellQueue_) n += q.size();
  return n;
}

// Takes a cell off screen and offers it for reuse. It does not touch cells_: the caller erases the
// entry there, or the same cell could be on screen and in the queue at once.
void UICollectionView::enqueue(const std::shared_ptr<UICollectionViewCell>& cell) {
  cell->removeFromSuperview();
  cell->setHighlighted(false);
  auto& queue = cellQueue_[cell->reuseIdentifier()];
  if (queue.size() < kReuseQueueLimit) queue.push_back(cell);
}

// Reads the counts cached by relayout instead of asking the data source, so layout and selection
// agree on one snapshot. A section out of range has no items.
int64_t UICollectionView::numberOfItemsInSection(int64_t section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return counts_[static_cast<size_t>(section)];
}

// Fills the counts before prepareLayout, which reads them back through numberOfSections and
// numberOfItemsInSection. Negative answers become zero, and without a data source there are no
// sections. Views are not touched; callers follow with tile.
void UICollectionView::relayout() {
  auto ds = dataSource();
  int64_t n = ds ? std::max<int64_t>(0, ds->numberOfSectionsInCollectionView(this)) : 0;
  counts_.assign(static_cast<size_t>(n), 0);
  for (int64_t s = 0; s < n; ++s) {
    counts_[static_cast<size_t>(s)] = std::max<int64_t>(0, ds->collectionViewNumberOfItemsInSection(this, s));
  }
  layout_->prepareLayout();
  setContentSize(layout_->collectionViewContentSize());
}

void UICollectionView::layoutInvalidated() {
  if (!loaded_) return;
  relayout();
  // The cells come off the view but stay in cells_. tile then adds the ones still wanted at their
  // new frames without asking the data source again, and queues the rest.
  for (auto& [ip, cell] : cells_) cell->removeFromSuperview();
  tile();
}

void UICollectionView::reloadData() {
  // Data source and delegate code runs below and could release the last outside reference to this
  // view.
  auto keep = self();
  // Set before the work starts, so a layout pass triggered inside it does not begin another full
  // reload.
  loaded_ = true;
  for (auto& [ip, cell] : cells_) enqueue(cell);
  cells_.clear();
  for (auto& [key, view] : supplementary_) {
    view->removeFromSuperview();
    viewQueue_[key.first + "\n" + view->reuseIdentifier()].push_back(view);
  }
  supplementary_.clear();
  // After a reload the same path may name another item, so the selection is dropped. The delegate
  // is not told.
  selected_.clear();
  relayout();
  tile();
}

// Removing a cell from cells_ is what makes tile ask the data source for a new one. Paths that are
// off screen or repeated find no cell and are skipped. The selection survives, since tile applies
// it to the new cells.
void UICollectionView::reloadItemsAtIndexPaths(const NSIndexPathArray& indexPaths) {
  if (!loaded_) return reloadData();
  for (const auto& ip : indexPaths) {
    if (auto it = cells_.find(ip); it != cells_.end()) {
      enqueue(it->second);
      cells_.erase(it);
    }
  }
  relayout();
  tile();
}

void UICollectionView::reloadSections(const NSIndexSet& sections) {
  if (!loaded_) return reloadData();
  for (auto it = cells_.begin(); it != cells_.end();) {
    if (sections.containsIndex(static_cast<NSUInteger>(it->first.section()))) {
      enqueue(it->second);
      // erase returns the next valid iterator; advancing the erased one would be undefined.
      it = cells_.erase(it);
    } else {
      ++it;
    }
  }
  relayout();
  tile();
}

void UICollectionView::insertItemsAtIndexPaths(const NSIndexPathArray&) {
  // Items after an insertion change places: show them afresh.
  if (!batching_) reloadData();
}

// The paths are not read, since the reload shows whatever the data source now reports. Inside a
// batch the reload is left to performBatchUpdates.
void UICollectionView::deleteItemsAtIndexPaths(const NSIndexPathArray&) {
  if (!batching_) reloadData();
}

// Runs the updates with the insert and delete reloads held back, then reloads once, so the data
// source is not read while its data is half changed. The completion is called before this returns,
// and its argument is true.
void UICollectionView::performBatchUpdates(const std::function<void()>& updates,
                                           const std::function<void(bool)>& completion) {
  batching_ = true;
  if (updates) updates();
  batching_ = false;
  reloadData();
  if (completion) completion(true);
}

void UICollectionView::layoutSubviews() {
  if (!loaded_) {
    reloadData();
    return;
  }
  // Frames are recomputed only when the content size no longer matches the layout's; otherwise a
  // pass just swaps views at the edges.
  if (layout_->collectionViewContentSize() != contentSize()) relayout();
  tile();
  UIScrollView::layoutSubviews();
}

// Brings the views in line with the visible rectangle, using the frames already computed. Views
// that left are queued before new ones are requested, so a cell scrolled off one edge can be
// reused at the other in the same pass.
void UICollectionView::tile() {
  auto keep = self();
  CGRect visible = bounds();
  if (backgroundView_) backgroundView_->setFrame(visible);
  auto ds = dataSource();
  auto d = delegate();
  std::set<NSIndexPath> wantedCells;
  std::set<std::pair<std::string, NSIndexPath>> wantedViews;
  auto attrs = layout_->layoutAttributesForElementsInRect(visible);
  for (const auto& a : attrs) {
    if (a.representedElementKind.empty()) {
      wantedCells.insert(a.indexPath);
    } else {
      wantedViews.insert({a.representedElementKind, a.indexPath});
    }
  }
  for (auto it = cells_.begin(); it != cells_.end();) {
    if (!wantedCells.count(it->first)) {
      // Holds its own reference, because erasing the map entry releases the one stored there.
      auto cell = it->second;
      it = cells_.erase(it);
      enqueue(cell);
    } else {
      ++it;
    }
  }
  for (auto it = supplementary_.begin(); it != supplementary_.end();) {
    if (!wantedViews.count(it->first)) {
      it->second->removeFromSuperview();
      viewQueue_[it->first.first + "\n" + it->second->reuseIdentifier()].push_back(it->second);
      it = supplementary_.erase(it);
    } else {
      ++it;
    }
  }
  // Cells go in just above the background view. Supplementary views are added at the end instead,
  // which keeps headers and footers in front of the cells.
  size_t base = backgroundView_ ? 1 : 0;
  for (const auto& a : attrs) {
    if (a.representedElementKind.empty()) {
      auto it = cells_.find(a.indexPath);
      std::shared_ptr<UICollectionViewCell> cell;
      if (it == cells_.end()) {
        cell = ds ? ds->collectionViewCellForItemAtIndexPath(this, a.indexPath) : nullptr;
        if (!cell) cell = std::make_shared<UICollectionViewCell>();
        cell->collection_ = std::static_pointer_cast<UICollectionView>(self());
        // Recorded before the delegate is called, so indexPathForCell already finds the cell from
        // inside that callback.
        cells_[a.indexPath] = cell;
        cell->setFrame(a.frame);
        // Reused cells come back unselected; this restores the state for items that were selected
        // while off screen.
        cell->setSelected(std::find(selected_.begin(), selected_.end(), a.indexPath) != selected_.end());
        if (d) d->collectionViewWillDisplayCell(this, cell, a.indexPath);
      } else {
        cell = it->second;
        cell->setFrame(a.frame);
      }
      if (cell->superview().get() != this) insertSubview(cell, static_cast<int64_t>(base));
      // Lays the cell out in this same pass, which also attaches its content view.
      cell->layoutIfNeeded();
    } else {
      auto key = std::make_pair(a.representedElementKind, a.indexPath);
      auto it = supplementary_.find(key);
      if (it == supplementary_.end()) {
        auto view = ds ? ds->collectionViewViewForSupplementaryElementOfKind(this, a.representedElementKind, a.indexPath)
                       : nullptr;
        // Without a view the reserved space stays empty. Nothing is recorded, so the data source
        // is asked again on the next pass.
        if (!view) continue;
        it = supplementary_.emplace(key, view).first;
      }
      it->second->setFrame(a.frame);
      if (it->second->superview().get() != this) addSubview(it->second);
    }
  }
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(NSIndexPath ip) {
  // Runs any pending load or layout first, so the answer fits the current data and offset. An item
  // outside the visible bounds gives null even if it exists.
  layoutIfNeeded();
  auto it = cells_.find(ip);
  return it == cells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<UICollectionViewCell>> out;
  for (auto& [ip, c] : cells_) out.push_back(c);
  return out;
}

NSIndexPathArray UICollectionView::indexPathsForVisibleItems() {
  layoutIfNeeded();
  NSIndexPathArray out;
  for (auto& [ip, c] : cells_) out.push_back(ip);
  return out;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const UICollectionViewCell* cell) const {
  for (const auto& [ip, c] : cells_) {
    if (c.get() == cell) return ip;
  }
  return std::nullopt;
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) const {
  // The one-point square is a coarse query; the containment test below removes neighbours that it
  // only brushes. The point is in content coordinates.
  for (const auto& a : layout_->layoutAttributesForElementsInRect(CGRectMake(point.x, point.y, 1, 1))) {
    if (a.representedElementKind.empty() && CGRectContainsPoint(a.frame, point)) return a.indexPath;
  }
  return std::nullopt;
}

std::shared_ptr<UICollectionReusableView> UICollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                                          NSIndexPath ip) {
  layoutIfNeeded();
  auto it = supplementary_.find({kind, ip});
  return it == supplementary_.end() ? nullptr : it->second;
}

// Each position moves one axis and leaves the other as it is. For an item at y 500, 50 high, in a
// view 400 high, Top gives 500, CenteredVertically 525 - 200 = 325 and Bottom 550 - 400 = 150. An
// unknown path does nothing.
void UICollectionView::scrollToItemAtIndexPath(NSIndexPath ip, UICollectionViewScrollPosition position, bool animated) {
  layoutIfNeeded();
  auto a = layout_->layoutAttributesForItemAtIndexPath(ip);
  if (!a) return;
  CGRect b = bounds();
  CGPoint offset = b.origin;
  switch (position) {
    case UICollectionViewScrollPosition::Top:
      offset.y = a->frame.origin.y;
      break;
    case UICollectionViewScrollPosition::CenteredVertically:
      offset.y = CGRectGetMidY(a->frame) - b.size.height / 2;
      break;
    case UICollectionViewScrollPosition::Bottom:
      offset.y = CGRectGetMaxY(a->frame) - b.size.height;
      break;
    case UICollectionViewScrollPosition::Left:
      offset.x = a->frame.origin.x;
      break;
    case UICollectionViewScrollPosition::CenteredHorizontally:
      offset.x = CGRectGetMidX(a->frame) - b.size.width / 2;
      break;
    case UICollectionViewScrollPosition::Right:
      offset.x = CGRectGetMaxX(a->frame) - b.size.width;
      break;
    case UICollectionViewScrollPosition::None:
      scrollRectToVisible(a->frame, animated);
      return;
  }
  CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
  // Items near either end cannot reach the asked position; the offset stops at the scroll limit.
  // std::clamp needs the low limit to be no greater than the high one.
  offset = {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
  setContentOffset(offset, animated);
}

NSIndexPathArray UICollectionView::indexPathsForSelectedItems() const {
  // Sorts a copy: selected_ itself stays in the order of selection.
  NSIndexPathArray out = selected_;
  std::sort(out.begin(), out.end());
  return out;
}

// Selection made in code: the delegate hears nothing of it. A missing path clears everything, even
// with multiple selection on. In single mode the old selection goes before the new path is
// checked, so an invalid path leaves nothing selected.
void UICollectionView::selectItemAtIndexPath(std::optional<NSIndexPath> ip, bool animated,
                                             UICollectionViewScrollPosition position) {
  if (!allowsMultipleSelection_ || !ip) {
    for (auto& old : selected_) {
      if (auto it = cells_.find(old); it != cells_.end()) it->second->setSelected(false);
    }
    selected_.clear();
  }
  if (!ip || ip->item() < 0 || ip->item() >= numberOfItemsInSection(ip->section())) return;
  if (std::find(selected_.begin(), selected_.end(), *ip) == selected_.end()) selected_.push_back(*ip);
  // An off-screen item has no cell to mark; tile marks it when it appears.
  if (auto it = cells_.find(*ip); it != cells_.end()) it->second->setSelected(true);
  if (position != UICollectionViewScrollPosition::None) scrollToItemAtIndexPath(*ip, position, animated);
}

void UICollectionView::deselectItemAtIndexPath(NSIndexPath ip, bool) {
  selected_.erase(std::remove(selected_.begin(), selected_.end(), ip), selected_.end());
  if (auto it = cells_.find(ip); it != cells_.end()) it->second->setSelected(false);
}

void UICollectionView::cellTouchBegan(UICollectionViewCell* cell) {
  // Remembers the item rather than the cell, because a reload during the touch can give the cell
  // to another item.
  touched_ = indexPathForCell(cell);
  if (touched_ && allowsSelection_) cell->setHighlighted(true);
}

void UICollectionView::cellTouchEnded(UICollectionViewCell* cell, bool inside) {
  auto keep = self();
  cell->setHighlighted(false);
  auto ip = indexPathForCell(cell);
  // A tap needs the touch to end inside a cell that still shows the item it began on.
  bool tapped = inside && ip && touched_ && *ip == *touched_ && allowsSelection_;
  touched_.reset();
  if (!tapped) return;
  auto d = delegate();
  // Also asked when the tap would deselect, so a refusal blocks both directions.
  if (d && !d->collectionViewShouldSelectItemAtIndexPath(this, *ip)) return;
  bool already = std::find(selected_.begin(), selected_.end(), *ip) != selected_.end();
  if (allowsMultipleSelection_ && already) {
    deselectItemAtIndexPath(*ip, false);
    if (d) d->collectionViewDidDeselectItemAtIndexPath(this, *ip);
    return;
  }
  if (!allowsMultipleSelection_) {
    // Iterates over a copy, since deselectItemAtIndexPath erases from selected_.
    auto previous = selected_;
    for (const auto& old : previous) {
      // Tapping the selected item again in single mode keeps it selected: no deselect call comes,
      // but the select call below is sent again.
      if (old == *ip) continue;
      deselectItemAtIndexPath(old, false);
      if (d) d->collectionViewDidDeselectItemAtIndexPath(this, old);
    }
  }
  if (!already) selected_.push_back(*ip);
  cell->setSelected(true);
  // Sent last, when both the selection list and the cell's look are already up to date.
  if (d) d->collectionViewDidSelectItemAtIndexPath(this, *ip);
}
