/*
 * Declares a reusable grid: a data source supplies counts and views, a layout supplies frames, and
 * the collection view joins the two and recycles views as they scroll. Ownership runs downward,
 * from collection to layout and cells; the ways back are a raw pointer in the layout and a weak
 * one in each cell, and the data source and delegate are held weakly, so the caller must keep them
 * alive. Loading is lazy: counts and cells appear with the first layout pass or reloadData. Layout
 * results are computed in one step and then only read until the next invalidation.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/controls/NSIndexPath.h"
#include "platform/uikit/controls/NSIndexSet.h"
#include "platform/uikit/controls/UIScrollView.h"

class UICollectionView;
class UICollectionViewLayout;

// Besides naming a kind to the data source, these strings form part of the keys for supplementary
// views and their queues.
inline const std::string UICollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string UICollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

enum class UICollectionViewScrollDirection : int64_t { Vertical = 0, Horizontal = 1 };
inline constexpr UICollectionViewScrollDirection UICollectionViewScrollDirectionVertical =
    UICollectionViewScrollDirection::Vertical;
inline constexpr UICollectionViewScrollDirection UICollectionViewScrollDirectionHorizontal =
    UICollectionViewScrollDirection::Horizontal;

// Exactly one value is expected: scrollToItemAtIndexPath switches on the whole value, so two
// values combined would match no case.
enum class UICollectionViewScrollPosition : int64_t {
  None = 0, Top = 1, CenteredVertically = 2, Bottom = 4, Left = 8, CenteredHorizontally = 16, Right = 32
};
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionNone = UICollectionViewScrollPosition::None;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionTop = UICollectionViewScrollPosition::Top;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionLeft = UICollectionViewScrollPosition::Left;

// A view the collection reuses: cells and supplementary (header, footer) views.
class UICollectionReusableView : public UIView {
 public:
  using UIView::UIView;
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Called when a queued view is about to be handed out again, not when it leaves the screen.
  // Override it to clear what the last item left behind.
  virtual void prepareForReuse() {}
  std::string reuseIdentifier_;  // set by the collection when it makes the view
};

// A cell stacked as background, selected background, then content. It holds only its look; which
// items are selected is decided and remembered by the collection.
class UICollectionViewCell : public UICollectionReusableView {
 public:
  UICollectionViewCell();
  explicit UICollectionViewCell(CGRect frame);

  // Not a plain getter: it may attach the view, so it is not const. Subclasses should add their
  // subviews to the view it returns.
  std::shared_ptr<UIView> contentView();
  std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
  void setBackgroundView(const std::shared_ptr<UIView>& view);
  std::shared_ptr<UIView> selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(const std::shared_ptr<UIView>& view);
  bool isSelected() const { return selected_; }
  // An override has to call this version, which stores the flag and shows or hides the selected
  // background. It is called on taps and also when a cell is made for an item already selected.
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  // True from touch down until the touch ends or is cancelled; the collection also clears it when
  // it queues the cell.
  virtual void setHighlighted(bool highlighted);
  void prepareForReuse() override;

  void layoutSubviews() override;
  void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
  // Moves are swallowed: the highlight stays while the finger wanders, and only the position at
  // the end decides whether it was a tap.
  void touchesMoved(const UITouchSet&, const UIEvent*) override {}
  void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
  void touchesCancelled(const UITouchSet& touches, const UIEvent* event) override;

  // Set when tile takes the cell in. It is weak because the collection already owns its cells, and
  // a strong pointer back would keep both alive forever.
  std::weak_ptr<UICollectionView> collection_;  // internal to the platform

 private:
  void updateLook();
  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<UIView> backgroundView_;
  std::shared_ptr<UIView> selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

// Where one item or supplementary view goes.
struct UICollectionViewLayoutAttributes {
  // For the flow layout's headers and footers this is item 0 of their section, so the kind is
  // needed to tell them from the first cell.
  NSIndexPath indexPath;
  // In the collection's content coordinates, not relative to the visible part.
  CGRect frame{};
  std::string representedElementKind;  // empty for cells
};

// Places the items of a collection view. Subclasses compute the places in
// prepareLayout.
class UICollectionViewLayout {
 public:
  virtual ~UICollectionViewLayout() = default;
  UICollectionView* collectionView() const { return collectionView_; }
  // Runs after the section and item counts are refreshed, so an override can rely on them. What it
  // computes must stay readable until the next call, since the queries below may come many times
  // in between.
  virtual void prepareLayout() {}
  virtual CGSize collectionViewContentSize() const { return {0, 0}; }
  // Called on every tiling pass with the visible bounds, so it should be quick. An element left
  // out here gets no view.
  virtual std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const {
    (void)rect;
    return {};
  }
  // Must also answer for items off screen: scrolling to an item depends on it.
  virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(NSIndexPath ip) const {
    (void)ip;
    return std::nullopt;
  }
  void invalidateLayout();

  // Not owning. It is null while no collection uses the layout.
  UICollectionView* collectionView_ = nullptr;  // set by the collection view
};

// The delegate: selection, and (for flow layouts) sizes per item and section.
class UICollectionViewDelegate : public UIScrollViewDelegate {
 public:
  // Asked when a tap completes, before any change; false leaves the selection as it was.
  virtual bool collectionViewShouldSelectItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) {
    return (void)cv, (void)ip, true;
  }
  // Comes for taps only, after the selection has changed. Selecting in code does not call it.
  virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) { (void)cv, (void)ip; }
  // Sent for a tap that switches an item off, and for the items a new single selection replaces.
  virtual void collectionViewDidDeselectItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) { (void)cv, (void)ip; }
  // Comes once the new cell has its frame and selected state but before it joins the view tree. A
  // cell that merely moves to a new frame does not trigger it.
  virtual void collectionViewWillDisplayCell(UICollectionView* cv, const std::shared_ptr<UICollectionViewCell>& cell,
                                             NSIndexPath forItemAtIndexPath) {
    (void)cv, (void)cell, (void)forItemAtIndexPath;
  }
};

// The flow layout finds these methods by a dynamic cast of the delegate, so a delegate has to
// derive from this class for its sizes to be used.
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
 public:
  // A negative width or height leaves the layout's own value.
  virtual CGSize collectionViewLayoutSizeForItemAtIndexPath(UICollectionView* cv, UICollectionViewLayout* layout,
                                                            NSIndexPath ip) {
    (void)cv, (void)layout, (void)ip;
    return {-1, -1};
  }
  // Optional instead of a negative marker, so that negative insets can still be given.
  virtual std::optional<UIEdgeInsets> collectionViewLayoutInsetForSectionAtIndex(UICollectionView* cv,
                                                                                 UICollectionViewLayout* layout,
                                                                                 int64_t section) {
    (void)cv, (void)layout, (void)section;
    return std::nullopt;
  }
  // A negative result keeps the layout's property; zero packs the lines with no space.
  virtual CGFloat collectionViewLayoutMinimumLineSpacingForSectionAtIndex(UICollectionView* cv,
                                                                          UICollectionViewLayout* layout,
                                                                          int64_t section) {
    (void)cv, (void)layout, (void)section;
    return -1;
  }
  virtual CGFloat collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(UICollectionView* cv,
                                                                               UICollectionViewLayout* layout,
                                                                               int64_t section) {
    (void)cv, (void)layout, (void)section;
    return -1;
  }
  // Only the height counts for vertical scrolling and only the width for horizontal. Zero there
  // removes the header from this section.
  virtual CGSize collectionViewLayoutReferenceSizeForHeaderInSection(UICollectionView* cv,
                                                                     UICollectionViewLayout* layout, int64_t section) {
    (void)cv, (void)layout, (void)section;
    return {-1, -1};
  }
  virtual CGSize collectionViewLayoutReferenceSizeForFooterInSection(UICollectionView* cv,
                                                                     UICollectionViewLayout* layout, int64_t section) {
    (void)cv, (void)layout, (void)section;
    return {-1, -1};
  }
};

// Items in lines: along the width for vertical scrolling (wrapping to new
// lines down), along the height for horizontal. Lines with several items
// spread them over the line; a lone item sits at the line's start.
class UICollectionViewFlowLayout : public UICollectionViewLayout {
 public:
  // These fields are public, but a direct write shows only after the next prepareLayout. The
  // setters below also start that recalculation.
  CGSize itemSize = {50, 50};
  CGFloat minimumLineSpacing = 10;
  // A minimum: on a line with several items the leftover room widens the gap.
  CGFloat minimumInteritemSpacing = 10;
  UIEdgeInsets sectionInset{};
  UICollectionViewScrollDirection scrollDirection = UICollectionViewScrollDirection::Vertical;
  CGSize headerReferenceSize{};
  CGSize footerReferenceSize{};

  // Each setter recomputes the whole layout at once when the collection is loaded. To change
  // several values cheaply, write the fields and then call invalidateLayout once.
  void setItemSize(CGSize s) { itemSize = s; invalidateLayout(); }
  void setMinimumLineSpacing(CGFloat v) { minimumLineSpacing = v; invalidateLayout(); }
  void setMinimumInteritemSpacing(CGFloat v) { minimumInteritemSpacing = v; invalidateLayout(); }
  void setSectionInset(UIEdgeInsets i) { sectionInset = i; invalidateLayout(); }
  void setScrollDirection(UICollectionViewScrollDirection d) { scrollDirection = d; invalidateLayout(); }
  void setHeaderReferenceSize(CGSize s) { headerReferenceSize = s; invalidateLayout(); }
  void setFooterReferenceSize(CGSize s) { footerReferenceSize = s; invalidateLayout(); }

  void prepareLayout() override;
  CGSize collectionViewContentSize() const override { return contentSize_; }
  std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const override;
  std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(NSIndexPath ip) const override;

 private:
  // All elements in layout order: per section the header, the items, then the footer.
  std::vector<UICollectionViewLayoutAttributes> all_;
  // Positions in all_, for items only. The two are cleared and rebuilt together, or the indexes
  // would point at the wrong entries.
  std::map<NSIndexPath, size_t> items_;
  CGSize contentSize_{};
};

// The defaults describe one section with no items, so a source must at least override the item
// count to show anything.
class UICollectionViewDataSource {
 public:
  virtual ~UICollectionViewDataSource() = default;
  virtual int64_t numberOfSectionsInCollectionView(UICollectionView* cv) { return (void)cv, 1; }
  virtual int64_t collectionViewNumberOfItemsInSection(UICollectionView* cv, int64_t section) {
    (void)cv, (void)section;
    return 0;
  }
  // Called only for items coming on screen. It should normally return a dequeued cell; null gives
  // a plain one.
  virtual std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView* cv,
                                                                                    NSIndexPath ip) {
    (void)cv, (void)ip;
    return nullptr;
  }
  // Asked only for kinds the layout placed in view; null leaves the space empty.
  virtual std::shared_ptr<UICollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
      UICollectionView* cv, const std::string& kind, NSIndexPath atIndexPath) {
    (void)cv, (void)kind, (void)atIndexPath;
    return nullptr;
  }
};

// A scrolling grid of reusable cells placed by a layout, with header and
// footer views per section. Only the elements on screen have views.
class UICollectionView : public UIScrollView {
 public:
  // A null layout is replaced by a flow layout with default values, so layout_ is never null
  // afterwards.
  UICollectionView(CGRect frame, const std::shared_ptr<UICollectionViewLayout>& layout);
  ~UICollectionView() override;

  std::shared_ptr<UICollectionViewLayout> collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(const std::shared_ptr<UICollectionViewLayout>& layout);
  std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& ds);
  std::shared_ptr<UICollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }
  // Takes the place of the scroll view's setter for this type and passes the delegate on to it as
  // well.
  void setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d);
  bool allowsSelection() const { return allowsSelection_; }
  // Affects taps and their highlight only. Items already selected stay so, and selecting in code
  // still works.
  void setAllowsSelection(bool on) { allowsSelection_ = on; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
  std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
  void setBackgroundView(const std::shared_ptr<UIView>& view);

  using CellFactory = std::function<std::shared_ptr<UICollectionViewCell>()>;
  using ViewFactory = std::function<std::shared_ptr<UICollectionReusableView>()>;
  // Registering an identifier again replaces its factory, but cells already in the queue were made
  // by the old one and are still handed out.
  void registerClass(CellFactory factory, const std::string& forCellWithReuseIdentifier);
  void registerClass(ViewFactory factory, const std::string& forSupplementaryViewOfKind,
                     const std::string& withReuseIdentifier);
  template <class Cell>
  void registerClass(const std::string& forCellWithReuseIdentifier) {
    registerClass(CellFactory([] { return std::make_shared<Cell>(); }), forCellWithReuseIdentifier);
  }
  template <class View>
  void registerClass(const std::string& forSupplementaryViewOfKind, const std::string& withReuseIdentifier) {
    registerClass(ViewFactory([] { return std::make_shared<View>(); }), forSupplementaryViewOfKind,
                  withReuseIdentifier);
  }
  // A queued cell, else a new one of the registered class (a plain cell when
  // nothing is registered, rather than a crash).
  std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                              NSIndexPath forIndexPath);
  // Works like the cell version, with a queue for each pair of kind and identifier.
  std::shared_ptr<UICollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                  const std::string& withReuseIdentifier,
                                                                                  NSIndexPath forIndexPath);

  // Throws away the selection and all views on screen, then reads everything afresh. It works at
  // once and does not wait for a layout pass.
  void reloadData();
  void reloadItemsAtIndexPaths(const NSIndexPathArray& indexPaths);
  void reloadSections(const NSIndexSet& sections);
  void insertItemsAtIndexPaths(const NSIndexPathArray& indexPaths);
  void deleteItemsAtIndexPaths(const NSIndexPathArray& indexPaths);
  void performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion = {});
  // The number cached at the last relayout: zero before the first load, and unchanged by new data
  // until a reload.
  int64_t numberOfSections() const { return static_cast<int64_t>(counts_.size()); }
  int64_t numberOfItemsInSection(int64_t section) const;

  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(NSIndexPath ip);
  std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
  NSIndexPathArray indexPathsForVisibleItems();
  std::optional<NSIndexPath> indexPathForCell(const UICollectionViewCell* cell) const;
  // A null pointer matches no cell and gives no path.
  std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UICollectionViewCell>& cell) const {
    return indexPathForCell(cell.get());
  }
  std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point) const;
  std::shared_ptr<UICollectionReusableView> supplementaryViewForElementKind(const std::string& kind, NSIndexPath ip);
  void scrollToItemAtIndexPath(NSIndexPath ip, UICollectionViewScrollPosition atScrollPosition, bool animated);

  NSIndexPathArray indexPathsForSelectedItems() const;
  void selectItemAtIndexPath(std::optional<NSIndexPath> ip, bool animated, UICollectionViewScrollPosition position);
  void deselectItemAtIndexPath(NSIndexPath ip, bool animated);

  // Counts spare cells over all identifiers; queued supplementary views are not included.
  size_t reusableCellCount() const;
  void layoutSubviews() override;

  // Internal to the platform.
  void layoutInvalidated();
  // Cells report their touches here. The pointer is used only during the call; what is kept is the
  // item's index path.
  void cellTouchBegan(UICollectionViewCell* cell);
  void cellTouchEnded(UICollectionViewCell* cell, bool inside);

 private:
  // Recomputes counts and frames. It has to come before tile whenever either may have changed,
  // since tile trusts them as they are.
  void relayout();
  void tile();
  void enqueue(const std::shared_ptr<UICollectionViewCell>& cell);

  std::shared_ptr<UICollectionViewLayout> layout_;
  std::weak_ptr<UICollectionViewDataSource> dataSource_;
  std::weak_ptr<UICollectionViewDelegate> collectionDelegate_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  std::shared_ptr<UIView> backgroundView_;
  // False until the first load and again after a new data source. While it is false, layout
  // changes are ignored and the next layout pass does a full reload.
  bool loaded_ = false;
  // True only while the block given to performBatchUpdates runs.
  bool batching_ = false;
  // Items per section as of the last relayout, never negative.
  std::vector<int64_t> counts_;
  std::map<std::string, CellFactory> cellFactories_;
  std::map<std::string, ViewFactory> viewFactories_;  // key: kind + "\n" + identifier
  // Spare cells by identifier. A cell moves between here and cells_ as it leaves and enters the
  // screen.
  std::map<std::string, std::vector<std::shared_ptr<UICollectionViewCell>>> cellQueue_;
  std::map<std::string, std::vector<std::shared_ptr<UICollectionReusableView>>> viewQueue_;
  // The cells now in use, keyed by item. An entry here stops the data source from being asked for
  // that item again.
  std::map<NSIndexPath, std::shared_ptr<UICollectionViewCell>> cells_;
  // Keyed by kind and path together, because a section's header and footer share the same index
  // path.
  std::map<std::pair<std::string, NSIndexPath>, std::shared_ptr<UICollectionReusableView>> supplementary_;
  // In order of selection and without duplicates. Items off screen stay listed.
  std::vector<NSIndexPath> selected_;
  // The item under the current touch, empty between touches. It is one value for the whole
  // collection, not one for each finger.
  std::optional<NSIndexPath> touched_;
};
