/*
 * Shows sections of rows in a scroll view while keeping cells just for the rows on screen. The
 * data source and delegate are asked for counts, titles and heights in computeLayout, which stores
 * positions in sections_; tile then compares those with the visible bounds, recycles cells that
 * left and makes those that came in. Row and section edits first move the existing cells and the
 * selection to their new index paths with remap, then measure and tile again through afterUpdate,
 * so the data source must already hold the new data when an edit is called. Touch handling works
 * on index paths looked up from visible_, and drives selection and the swipe-to-delete button.
 * Until loaded_ is set, edits and layout passes turn into a full reloadData.
 */
#include "platform/uikit/controls/UITableView.h"

#include <algorithm>
#include <set>

#include "platform/uikit/controls/detail/Overrides.h"

using zv::detail::overrides;

namespace {
// Limit for each reuse identifier, not for the table as a whole; cells beyond it are let go.
constexpr size_t kReuseQueueLimit = 64;
constexpr NSTimeInterval kRowAnimationDuration = 0.3;
// A leftward swipe opens the delete button by reaching either this distance or the speed below.
constexpr CGFloat kSwipeDistance = 30;
constexpr CGFloat kSwipeSpeed = 300;

// Every row of the sections, as the table now counts them.
NSIndexPathArray rowsOfSections(const UITableView& table, const NSIndexSet& sections) {
  NSIndexPathArray rows;
  for (auto s : sections.indexes()) {
    // Counts come from the stored layout, not the data source, so computeLayout must have run
    // since the data changed. A section out of range adds no rows.
    for (int64_t r = 0; r < table.numberOfRowsInSection(static_cast<int64_t>(s)); ++r) {
      rows.push_back(NSIndexPath::indexPathForRow(r, static_cast<int64_t>(s)));
    }
  }
  return rows;
}
}  // namespace

// Header and footer views.

UITableViewHeaderFooterView::UITableViewHeaderFooterView(const std::string& reuseIdentifier)
    : reuseIdentifier_(reuseIdentifier) {
  contentView_ = std::make_shared<UIView>();
  textLabel_ = std::make_shared<UILabel>();
  textLabel_->setFont(UIFont::systemFontOfSize(14));
  textLabel_->setTextColor(UIColor::colorWithWhite(0.43, 1));
  setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
}

std::shared_ptr<UIView> UITableViewHeaderFooterView::contentView() {
  // Attached on first use once a shared pointer owns the view, since that ownership does not exist
  // yet in the constructor. The label goes in together with the content view.
  if (contentView_->superview().get() != this && !weak_from_this().expired()) {
    addSubview(contentView_);
    contentView_->addSubview(textLabel_);
  }
  return contentView_;
}

void UITableViewHeaderFooterView::layoutSubviews() {
  // Called for its side effect: it attaches the content view if nobody has asked for it yet.
  contentView();
  contentView_->setFrame(bounds());
  // Margins of 15 on both sides; the width stops at 0 for a view narrower than 30.
  textLabel_->setFrame(CGRectMake(15, 0, std::max<CGFloat>(0, bounds().size.width - 30), bounds().size.height));
}

// The table.

UITableView::UITableView() : UITableView(CGRectZero, UITableViewStyle::Plain) {}

UITableView::UITableView(CGRect frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
  setAlwaysBounceVertical(true);
  setShowsHorizontalScrollIndicator(false);
  setBackgroundColor(style == UITableViewStyle::Grouped ? UIColor::groupTableViewBackgroundColor()
                                                        : UIColor::whiteColor());
  if (style == UITableViewStyle::Grouped) sectionHeaderHeight_ = sectionFooterHeight_ = UITableViewAutomaticDimension;
}

UITableView::~UITableView() = default;

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) {
  dataSource_ = dataSource;
  // The stored layout and cells belong to the old data source, so the next layout pass reloads
  // from scratch.
  loaded_ = false;
  setNeedsLayout();
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) {
  tableDelegate_ = delegate;
  // The scroll view gets the same object, so it hears of scrolling as well as table events.
  UIScrollView::setDelegate(delegate);
  if (loaded_) loaded_ = false;
  setNeedsLayout();
}

void UITableView::setRowHeight(CGFloat h) {
  // A negative height selects the default. Zero is kept, and placeFillers then draws no lines.
  rowHeight_ = h >= 0 ? h : kDefaultRowHeight;
  if (loaded_) reloadData();
}

void UITableView::setSectionHeaderHeight(CGFloat h) {
  sectionHeaderHeight_ = h;
  if (loaded_) reloadData();
}

void UITableView::setSectionFooterHeight(CGFloat h) {
  sectionFooterHeight_ = h;
  if (loaded_) reloadData();
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) {
  separatorStyle_ = style;
  // Pushes style, inset and colour to the cells on screen; cells made later receive them in tile.
  // The colour and inset setters reuse this by setting the present style again.
  for (auto& [ip, cell] : visible_) cell->setSeparatorVisible(style != UITableViewCellSeparatorStyle::None,
                                                              separatorInset_, separatorColor_);
  setNeedsLayout();
}

void UITableView::setSeparatorColor(const std::shared_ptr<UIColor>& color) {
  separatorColor_ = color;
  setSeparatorStyle(separatorStyle_);
}

void UITableView::setSeparatorInset(UIEdgeInsets insets) {
  separatorInset_ = insets;
  setSeparatorStyle(separatorStyle_);
}

void UITableView::setTableHeaderView(const std::shared_ptr<UIView>& view) { replaceEdgeView(tableHeaderView_, view); }

void UITableView::setTableFooterView(const std::shared_ptr<UIView>& view) { replaceEdgeView(tableFooterView_, view); }

// The slot is a reference to the header or footer member. Section positions start below the
// header's frame height, so a loaded table has to be measured again, not just tiled.
void UITableView::replaceEdgeView(std::shared_ptr<UIView>& slot, const std::shared_ptr<UIView>& view) {
  if (slot) slot->removeFromSuperview();
  slot = view;
  if (view) addSubview(view);
  if (loaded_) {
    computeLayout();
    tile();
  }
}

void UITableView::setBackgroundView(const std::shared_ptr<UIView>& view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = view;
  // Goes to the very bottom; tile counts on this when it inserts new cells at index 1.
  if (view) insertSubview(view, 0);
  setNeedsLayout();
}

void UITableView::setFrame(CGRect frame) {
  UIScrollView::setFrame(frame);
  setNeedsLayout();
}

// Reuse.

void UITableView::registerClass(CellFactory factory, const std::string& forCellReuseIdentifier) {
  factories_[forCellReuseIdentifier] = std::move(factory);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = reuse_.find(identifier);
  if (it == reuse_.end() || it->second.empty()) return nullptr;
  // The most recently stored cell is taken first. It leaves the queue before prepareForReuse, so
  // it cannot be handed out twice.
  auto cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                                NSIndexPath forIndexPath) {
  (void)forIndexPath;
  // Unlike the form without an index path, this one builds a new cell when the queue is empty.
  // Null is left for an identifier with no usable factory.
  if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
  auto it = factories_.find(identifier);
  if (it == factories_.end() || !it->second) return nullptr;
  return it->second(identifier);
}

void UITableView::registerClassForHeaderFooterViewReuseIdentifier(HeaderFooterFactory factory,
                                                                  const std::string& identifier) {
  headerFactories_[identifier] = std::move(factory);
}

std::shared_ptr<UITableViewHeaderFooterView> UITableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& identifier) {
  // Views arrive in this queue when placeHeadersAndFooters finds their section edge off screen.
  auto& queue = headerReuse_[identifier];
  if (!queue.empty()) {
    auto view = queue.back();
    queue.pop_back();
    view->prepareForReuse();
    return view;
  }
  auto it = headerFactories_.find(identifier);
  if (it == headerFactories_.end() || !it->second) return nullptr;
  return it->second(identifier);
}

size_t UITableView::reusableCellCount() const {
  size_t n = 0;
  for (const auto& [id, queue] : reuse_) n += queue.size();
  return n;
}

void UITableView::enqueue(const std::shared_ptr<UITableViewCell>& cell) {
  cell->removeFromSuperview();
  // The button and the highlight belong to the row the cell showed; left on, they would turn up on
  // the next row that uses it.
  cell->hideDeleteConfirmation();
  cell->setHighlighted(false);
  // Without an identifier no dequeue could ask for the cell, so it is not stored.
  if (cell->reuseIdentifier().empty()) return;
  auto& queue = reuse_[cell->reuseIdentifier()];
  if (queue.size() < kReuseQueueLimit) queue.push_back(cell);
}

void UITableView::dropAllCells() {
  // Cells go back to the queues, so a reload can fill the screen from them. Header and footer
  // views are let go.
  for (auto& [ip, cell] : visible_) enqueue(cell);
  visible_.clear();
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  headers_.clear();
  footers_.clear();
}

// Layout of sections and rows.

CGFloat UITableView::headerHeight(int64_t section, bool titled, bool hasView) {
  auto d = delegate();
  // The delegate is asked just when it overrides the method; otherwise nullopt tells edgeHeight
  // that there was no answer, which differs from an answer of 0.
  const bool asks = d && overrides(d.get(), &UITableViewDelegate::tableViewHeightForHeaderInSection);
  return edgeHeight(titled, hasView, sectionHeaderHeight_,
                    asks ? std::optional(d->tableViewHeightForHeaderInSection(this, section)) : std::nullopt);
}

CGFloat UITableView::footerHeight(int64_t section, bool titled, bool hasView) {
  auto d = delegate();
  const bool asks = d && overrides(d.get(), &UITableViewDelegate::tableViewHeightForFooterInSection);
  return edgeHeight(titled, hasView, sectionFooterHeight_,
                    asks ? std::optional(d->tableViewHeightForFooterInSection(this, section)) : std::nullopt);
}

// Picks a height in the order: delegate's answer, configured height, style default. A plain
// section with neither title nor view gets 0 even if 28 is configured, while a grouped one gets
// the 28.
CGFloat UITableView::edgeHeight(bool titled, bool hasView, CGFloat configured, std::optional<CGFloat> asked) const {
  const bool grouped = style_ == UITableViewStyle::Grouped;
  CGFloat fallback = grouped ? (titled ? kGroupedTitledHeaderHeight : kGroupedHeaderHeight)
                             : (titled || hasView ? kPlainHeaderHeight : 0);
  if (configured >= 0) fallback = grouped || titled || hasView ? configured : 0;
  // A grouped table reads 0 as "the default"; a tiny height hides the header.
  if (!asked || *asked < 0 || (grouped && *asked == 0)) return fallback;
  return *asked;
}

// Walks the sections from top to bottom with a running y and records where everything starts. With
// a table header of 50, a section header of 28 and two rows of 44, headerY is 50, the rows start
// at 78 and 122, and footerY is 166. No cells are made here.
void UITableView::computeLayout() {
  auto keep = self();
  auto ds = dataSource();
  auto d = delegate();
  // Checked once up front, so a delegate without row heights costs no call per row.
  bool rowHeights = d && overrides(d.get(), &UITableViewDelegate::tableViewHeightForRowAtIndexPath);
  bool headerViews = d && overrides(d.get(), &UITableViewDelegate::tableViewViewForHeaderInSection);
  bool footerViews = d && overrides(d.get(), &UITableViewDelegate::tableViewViewForFooterInSection);
  // No data source, or a negative count, means an empty table.
  int64_t n = ds ? std::max<int64_t>(0, ds->numberOfSectionsInTableView(this)) : 0;
  sections_.assign(static_cast<size_t>(n), Section{});
  CGFloat y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
  // Remembered for a table without sections, where the footer view and the filler lines start
  // here.
  contentTop_ = y;
  for (int64_t s = 0; s < n; ++s) {
    Section& sec = sections_[static_cast<size_t>(s)];
    sec.headerTitle = ds->tableViewTitleForHeaderInSection(this, s);
    sec.footerTitle = ds->tableViewTitleForFooterInSection(this, s);
    sec.headerY = y;
    sec.headerH = headerHeight(s, !sec.headerTitle.empty(), headerViews);
    y += sec.headerH;
    int64_t rows = std::max<int64_t>(0, ds->tableViewNumberOfRowsInSection(this, s));
    sec.rowY.resize(static_cast<size_t>(rows));
    sec.rowH.resize(static_cast<size_t>(rows));
    for (int64_t r = 0; r < rows; ++r) {
      CGFloat h = rowHeight_;
      if (rowHeights) {
        CGFloat asked = d->tableViewHeightForRowAtIndexPath(this, NSIndexPath::indexPathForRow(r, s));
        // A negative answer keeps the table's own row height.
        if (asked >= 0) h = asked;
      }
      sec.rowY[static_cast<size_t>(r)] = y;
      sec.rowH[static_cast<size_t>(r)] = h;
      y += h;
    }
    sec.footerY = y;
    sec.footerH = footerHeight(s, !sec.footerTitle.empty(), footerViews);
    y += sec.footerH;
    // The section's end includes its footer and equals the next section's headerY, so sections
    // leave no gaps.
    sec.endY = y;
  }
  if (tableFooterView_) y += tableFooterView_->frame().size.height;
  setContentSize({bounds().size.width, y});
}

int64_t UITableView::numberOfRowsInSection(int64_t section) const {
  // Answers from the last measured layout. A bad section gives 0, which the row checks in this
  // class rely on to reject it.
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<int64_t>(sections_[static_cast<size_t>(section)].rowY.size());
}

CGRect UITableView::rectForSection(int64_t section) const {
  // An unknown section gives an empty rectangle, as the header, footer and row versions do as
  // well.
  if (section < 0 || section >= numberOfSections()) return CGRectZero;
  const Section& s = sections_[static_cast<size_t>(section)];
  return CGRectMake(0, s.headerY, bounds().size.width, s.endY - s.headerY);
}

CGRect UITableView::rectForHeaderInSection(int64_t section) const {
  if (section < 0 || section >= numberOfSections()) return CGRectZero;
  const Section& s = sections_[static_cast<size_t>(section)];
  return CGRectMake(0, s.headerY, bounds().size.width, s.headerH);
}

CGRect UITableView::rectForFooterInSection(int64_t section) const {
  if (section < 0 || section >= numberOfSections()) return CGRectZero;
  const Section& s = sections_[static_cast<size_t>(section)];
  return CGRectMake(0, s.footerY, bounds().size.width, s.footerH);
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath ip) const {
  if (ip.row() < 0 || ip.row() >= numberOfRowsInSection(ip.section())) return CGRectZero;
  const Section& s = sections_[static_cast<size_t>(ip.section())];
  return CGRectMake(0, s.rowY[static_cast<size_t>(ip.row())], bounds().size.width, s.rowH[static_cast<size_t>(ip.row())]);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) const {
  for (size_t si = 0; si < sections_.size(); ++si) {
    const Section& s = sections_[si];
    // A section without rows can be passed over, since a point on its header or footer is no row
    // anyway.
    if (point.y < s.headerY || point.y >= s.endY || s.rowY.empty()) continue;
    // Row starts ascend, so the row is the last one starting at or above the point. With starts 0,
    // 44 and 88, y = 50 finds 88, and one step back gives row 1. Rows of zero height share a start
    // with the next row and are stepped past.
    auto it = std::upper_bound(s.rowY.begin(), s.rowY.end(), point.y);
    if (it == s.rowY.begin()) return std::nullopt;
    size_t r = static_cast<size_t>(it - s.rowY.begin()) - 1;
    // The test fails below the last row, where the point lies on the section's footer.
    if (point.y < s.rowY[r] + s.rowH[r]) return NSIndexPath::indexPathForRow(static_cast<int64_t>(r), static_cast<int64_t>(si));
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) const {
  // A linear search by identity, cheap because just the cells on screen are held.
  for (const auto& [ip, c] : visible_) {
    if (c.get() == cell) return ip;
  }
  return std::nullopt;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) const {
  return indexPathForCell(cell.get());
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(NSIndexPath indexPath) {
  // Runs a pending reload or tiling first, so the answer fits the current data and scroll
  // position. A row off screen still gives null.
  layoutIfNeeded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<UITableViewCell>> cells;
  // The map is ordered by index path, so the cells come out in table order.
  for (const auto& [ip, c] : visible_) cells.push_back(c);
  return cells;
}

NSIndexPathArray UITableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  NSIndexPathArray out;
  for (const auto& [ip, c] : visible_) out.push_back(ip);
  return out;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(int64_t section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> UITableView::footerViewForSection(int64_t section) const {
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

// Tiling.

std::shared_ptr<UITableViewCell> UITableView::makeCell(NSIndexPath ip) {
  auto ds = dataSource();
  std::shared_ptr<UITableViewCell> cell = ds ? ds->tableViewCellForRowAtIndexPath(this, ip) : nullptr;
  // A data source that answers no cell gets an empty row rather than a crash.
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
  // Done for new and recycled cells alike, so a dequeued cell is tied to this table too.
  cell->table_ = std::static_pointer_cast<UITableView>(self());
  cell->attachParts();
  return cell;
}

void UITableView::layoutSubviews() {
  if (!loaded_) {
    // reloadData measures and tiles by itself, so this pass has nothing left to do.
    reloadData();
    return;
  }
  tile();
  UIScrollView::layoutSubviews();
}

// Brings the subviews in line with the visible bounds using the stored layout. It runs in the
// layout pass and directly after data changes; calling it again without a change keeps the same
// cells.
void UITableView::tile() {
  // Data source and delegate calls below may release the table.
  auto keep = self();
  CGRect b = bounds();
  CGFloat width = b.size.width;
  // Follows a change of width without measuring again, and leaves the height alone.
  if (contentSize().width != width) setContentSize({width, contentSize().height});
  if (backgroundView_) backgroundView_->setFrame(b);
  if (tableHeaderView_) {
    CGRect f = tableHeaderView_->frame();
    tableHeaderView_->setFrame(CGRectMake(0, 0, width, f.size.height));
  }
  if (tableFooterView_) {
    CGFloat y = sections_.empty() ? contentTop_ : sections_.back().endY;
    CGRect f = tableFooterView_->frame();
    tableFooterView_->setFrame(CGRectMake(0, y, width, f.size.height));
  }

  std::set<NSIndexPath> needed;
  for (size_t si = 0; si < sections_.size(); ++si) {
    const Section& s = sections_[si];
    // Sections wholly above or below the bounds are passed over without looking at their rows.
    if (s.endY <= b.origin.y || s.headerY >= CGRectGetMaxY(b) || s.rowY.empty()) continue;
    auto first = std::upper_bound(s.rowY.begin(), s.rowY.end(), b.origin.y);
    // Starts at the last row beginning at or above the top edge. With rows of 44 and the top at
    // 50, that is row 1, which spans 44 to 88.
    size_t r = first == s.rowY.begin() ? 0 : static_cast<size_t>(first - s.rowY.begin()) - 1;
    for (; r < s.rowY.size() && s.rowY[r] < CGRectGetMaxY(b); ++r) {
      // A row whose bottom just touches the top edge shows nothing and is left out.
      if (s.rowY[r] + s.rowH[r] <= b.origin.y) continue;
      needed.insert(NSIndexPath::indexPathForRow(static_cast<int64_t>(r), static_cast<int64_t>(si)));
    }
  }
  // Cells that left are stored before new ones are made, so the data source can dequeue them
  // within the same pass. The pointer is copied before the erase, which would otherwise drop the
  // map's reference first.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (needed.count(it->first) == 0) {
      auto cell = it->second;
      it = visible_.erase(it);
      enqueue(cell);
    } else {
      ++it;
    }
  }
  bool separators = separatorStyle_ != UITableViewCellSeparatorStyle::None;
  // New cells are inserted at the bottom of the stack, just above a background view if there is
  // one, which keeps them under headers and footers.
  size_t cellIndex = backgroundView_ ? 1 : 0;
  for (const auto& ip : needed) {
    auto it = visible_.find(ip);
    std::shared_ptr<UITableViewCell> cell;
    bool fresh = it == visible_.end();
    if (fresh) {
      cell = makeCell(ip);
      visible_[ip] = cell;
    } else {
      cell = it->second;
    }
    cell->setFrame(rectForRowAtIndexPath(ip));
    cell->setSeparatorVisible(separators, separatorInset_, separatorColor_);
    if (fresh) {
      // Selection is kept by index path in the table, so a recycled cell must be told the state of
      // the row it now shows.
      cell->setSelected(std::find(selected_.begin(), selected_.end(), ip) != selected_.end());
      // The delegate sees the cell with its frame, separator and selection set, before it joins
      // the table.
      if (auto d = delegate()) d->tableViewWillDisplayCell(this, cell, ip);
      insertSubview(cell, static_cast<int64_t>(cellIndex));
    }
    cell->layoutIfNeeded();
  }
  placeHeadersAndFooters(b);
  placeFillers(b);
}

namespace {

// The view the table makes for a section's title: only its own label is laid
// out by the table, never a label of a view the delegate gave.
class SectionTitleView : public UIView {};

}  // namespace

std::shared_ptr<UIView> UITableView::makeTitleView(const std::string& title, bool header) {
  auto view = std::make_shared<SectionTitleView>();
  view->setBackgroundColor(style_ == UITableViewStyle::Plain ? UIColor::colorWithWhite(0.97, 1)
                                                             : UIColor::clearColor());
  auto label = std::make_shared<UILabel>();
  label->setText(title);
  label->setFont(style_ == UITableViewStyle::Plain ? UIFont::boldSystemFontOfSize(15) : UIFont::systemFontOfSize(13));
  label->setTextColor(style_ == UITableViewStyle::Plain ? UIColor::blackColor() : UIColor::colorWithWhite(0.43, 1));
  // Header titles stay on one line; footer titles may wrap over as many as they need.
  label->setNumberOfLines(header ? 1 : 0);
  label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  view->addSubview(label);
  return view;
}

// Adds, moves and drops the header and footer views for the visible part, then makes sure they lie
// above the cells. Views are kept by section, so the delegate is asked again just after a view has
// been dropped.
void UITableView::placeHeadersAndFooters(CGRect visible) {
  auto d = delegate();
  bool headerViews = d && overrides(d.get(), &UITableViewDelegate::tableViewViewForHeaderInSection);
  bool footerViews = d && overrides(d.get(), &UITableViewDelegate::tableViewViewForFooterInSection);
  std::vector<std::shared_ptr<UIView>> onTop;
  auto place = [&](std::map<int64_t, std::shared_ptr<UIView>>& views, bool header) {
    for (int64_t s = 0; s < numberOfSections(); ++s) {
      const Section& sec = sections_[static_cast<size_t>(s)];
      CGFloat y = header ? sec.headerY : sec.footerY;
      CGFloat h = header ? sec.headerH : sec.footerH;
      // Plain headers stay pinned at the top while their section is on screen.
      if (header && style_ == UITableViewStyle::Plain) {
        CGFloat top = visible.origin.y + contentInset().top;
        // The header follows the top edge but stops before its section's footer. With headerH 28,
        // endY 400 and no footer, a top edge at 390 gives min(390, 372) = 372, so the next section
        // appears to push it away.
        y = std::max(y, std::min(top, sec.endY - h - sec.footerH));
      }
      // Tested with the pinned position, so a plain header stays while its section is still in
      // view. A height of 0 hides the view.
      bool onScreen = h > 0 && y < CGRectGetMaxY(visible) && y + h > visible.origin.y;
      auto it = views.find(s);
      if (!onScreen) {
        if (it != views.end()) {
          it->second->removeFromSuperview();
          // Header-footer views with an identifier are queued for dequeuing; title views and other
          // views are simply released.
          if (auto hf = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(it->second);
              hf && !hf->reuseIdentifier().empty()) {
            headerReuse_[hf->reuseIdentifier()].push_back(hf);
          }
          views.erase(it);
        }
        continue;
      }
      if (it == views.end()) {
        std::shared_ptr<UIView> view;
        if (header && headerViews) view = d->tableViewViewForHeaderInSection(this, s);
        if (!header && footerViews) view = d->tableViewViewForFooterInSection(this, s);
        const std::string& title = header ? sec.headerTitle : sec.footerTitle;
        if (!view && !title.empty()) view = makeTitleView(title, header);
        // With neither a view nor a title the measured space stays blank, and the next tiling asks
        // again.
        if (!view) continue;
        it = views.emplace(s, view).first;
        addSubview(view);
      }
      it->second->setFrame(CGRectMake(0, y, visible.size.width, h));
      // The marker type tells the table's own title views from the delegate's, whose subviews are
      // left as the delegate laid them out.
      if (std::dynamic_pointer_cast<SectionTitleView>(it->second) && !it->second->subviews().empty()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(it->second->subviews().front())) {
          label->setFrame(CGRectMake(15, 0, std::max<CGFloat>(0, visible.size.width - 30), h));
        }
      }
      onTop.push_back(it->second);
    }
  };
  place(headers_, true);
  place(footers_, false);
  // Headers and footers lie above the cells, in this order. Restack only
  // when they do not already: each restack asks for another layout, so
  // restacking every time would never settle with two or more of them.
  const auto& subs = subviews();
  std::ptrdiff_t lastCell = -1, previous = -1;
  bool stacked = true;
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(subs.size()); ++i) {
    if (std::dynamic_pointer_cast<UITableViewCell>(subs[static_cast<size_t>(i)])) lastCell = i;
  }
  for (const auto& v : onTop) {
    const auto at = std::find(subs.begin(), subs.end(), v) - subs.begin();
    // A view is in order when it lies after the last cell and after the view checked before it.
    // With the last cell at 5, positions 6 and 8 pass; 8 and then 6 do not.
    stacked = stacked && at > lastCell && at > previous;
    previous = at;
  }
  if (!stacked) {
    for (const auto& v : onTop) bringSubviewToFront(v);
  }
}

void UITableView::placeFillers(CGRect visible) {
  // A plain table draws separators on below its last row, down the screen,
  // until a footer view (even an empty one) ends the table.
  size_t want = 0;
  CGFloat start = sections_.empty() ? contentTop_ : sections_.back().endY;
  if (style_ == UITableViewStyle::Plain && !tableFooterView_ && separatorStyle_ != UITableViewCellSeparatorStyle::None &&
      rowHeight_ > 0) {
    CGFloat bottom = CGRectGetMaxY(visible);
    // One line for each row that would fit, plus one for the part row at the bottom. With rows of
    // 44 ending at 132 and a visible bottom of 480, 348 / 44 gives 7, so 8 lines.
    if (start < bottom) want = static_cast<size_t>((bottom - std::max(start, visible.origin.y)) / rowHeight_) + 1;
    // Bounds the number of views when the row height is tiny.
    want = std::min<size_t>(want, 100);
  }
  // Surplus lines are removed from the end; the rest are reused and merely moved below.
  while (fillers_.size() > want) {
    fillers_.back()->removeFromSuperview();
    fillers_.pop_back();
  }
  CGFloat first = start;
  if (visible.origin.y > start) first = start + std::floor((visible.origin.y - start) / rowHeight_) * rowHeight_;
  for (size_t i = 0; i < want; ++i) {
    if (i >= fillers_.size()) {
      auto line = std::make_shared<UIView>();
      line->setUserInteractionEnabled(false);
      fillers_.push_back(line);
      addSubview(line);
    }
    fillers_[i]->setBackgroundColor(separatorColor_ ? separatorColor_ : UIColor::colorWithWhite(0.78, 1));
    // Lines lie at the bottom edge of the imagined rows and are half a point thick. With the rows
    // ending at 132 and a row height of 44, the first sits at 132 + 44 - 0.5 = 175.5.
    fillers_[i]->setFrame(CGRectMake(separatorInset_.left, first + rowHeight_ * static_cast<CGFloat>(i + 1) - 0.5,
                                     std::max<CGFloat>(0, visible.size.width - separatorInset_.left), 0.5));
  }
}

// Data changes.

void UITableView::reloadData() {
  auto keep = self();
  // Set before the data source and delegate are called, so a layout pass they trigger does not
  // start a second reload.
  loaded_ = true;
  swipedRow_.reset();
  selected_.clear();
  // Old cells must be back in the queues before tile, which then fetches a cell for every visible
  // row anew.
  dropAllCells();
  computeLayout();
  tile();
}

// Carries what is tied to an index path over an edit: cells, selection and the open delete button.
// The map gives a row's new path, or nullopt when its cell must go. It touches no positions, so
// afterUpdate has to follow.
void UITableView::remap(const std::function<std::optional<NSIndexPath>(NSIndexPath)>& map,
                        const std::function<std::optional<int64_t>(int64_t)>& sectionMap) {
  std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> moved;
  for (auto& [ip, cell] : visible_) {
    auto to = map(ip);
    if (to) {
      // The same cell object goes on under the new path without asking the data source; tile gives
      // it its new frame.
      moved[*to] = cell;
    } else {
      enqueue(cell);
    }
  }
  visible_ = std::move(moved);
  std::vector<NSIndexPath> selected;
  for (const auto& ip : selected_) {
    // A row that maps to nothing loses its selection too, so reloading a row deselects it.
    if (auto to = map(ip)) selected.push_back(*to);
  }
  selected_ = selected;
  if (swipedRow_) {
    auto to = map(*swipedRow_);
    // The button closes when its row moved or went away; an edit elsewhere leaves it open.
    if (!to || *to != *swipedRow_) hideDeleteConfirmation();
  }
  (void)sectionMap;
  // Section numbers and titles may have changed, so tile asks for these views afresh.
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  headers_.clear();
  footers_.clear();
}

// Second half of an edit: measures with the data source's new counts, tiles, and fades in the rows
// named as appearing. The other animation kinds all give this same fade.
void UITableView::afterUpdate(const NSIndexPathArray& appearing, UITableViewRowAnimation animation) {
  computeLayout();
  tile();
  if (animation == UITableViewRowAnimation::None) return;
  for (const auto& ip : appearing) {
    auto it = visible_.find(ip);
    // A row off screen has no cell to fade.
    if (it == visible_.end()) continue;
    auto cell = it->second;
    cell->setAlpha(0);
    UIView::animateWithDuration(kRowAnimationDuration, [cell] { cell->setAlpha(1); });
  }
}

void UITableView::reloadRowsAtIndexPaths(const NSIndexPathArray& indexPaths, UITableViewRowAnimation animation) {
  // Nothing has been shown yet, so there is nothing to update in place; the full load reads the
  // current data.
  if (!loaded_) return reloadData();
  std::set<NSIndexPath> set(indexPaths.begin(), indexPaths.end());
  // Named rows map to nothing, so their cells are recycled and tile asks the data source for new
  // ones. Other rows keep their cells.
  remap([&](NSIndexPath ip) -> std::optional<NSIndexPath> { return set.count(ip) ? std::nullopt : std::optional(ip); },
        [](int64_t s) -> std::optional<int64_t> { return s; });
  afterUpdate(indexPaths, animation);
}

void UITableView::reloadSections(const NSIndexSet& sections, UITableViewRowAnimation animation) {
  if (!loaded_) return reloadData();
  remap(
      [&](NSIndexPath ip) -> std::optional<NSIndexPath> {
        return sections.containsIndex(static_cast<NSUInteger>(ip.section())) ? std::nullopt : std::optional(ip);
      },
      [](int64_t s) -> std::optional<int64_t> { return s; });
  // rowsOfSections reads the stored counts, which must reflect the new data before the appearing
  // rows are listed.
  computeLayout();
  afterUpdate(rowsOfSections(*this, sections), animation);
}

void UITableView::insertRowsAtIndexPaths(const NSIndexPathArray& indexPaths, UITableViewRowAnimation animation) {
  if (!loaded_) return reloadData();
  std::map<int64_t, std::vector<int64_t>> inserted;
  for (const auto& ip : indexPaths) inserted[ip.section()].push_back(ip.row());
  // The paths name rows as they are after the insertion, so they must be applied in ascending
  // order. Inserting at 1 and 2 moves old row 1 to 2 and then to 3; taken as 2 and 1, it would
  // stop at 2.
  for (auto& [s, rows] : inserted) std::sort(rows.begin(), rows.end());
  remap(
      [&](NSIndexPath ip) -> std::optional<NSIndexPath> {
        auto it = inserted.find(ip.section());
        if (it == inserted.end()) return ip;
        int64_t row = ip.row();
        for (int64_t at : it->second) {
          if (at <= row) ++row;
        }
        return NSIndexPath::indexPathForRow(row, ip.section());
      },
      [](int64_t s) -> std::optional<int64_t> { return s; });
  afterUpdate(indexPaths, animation);
}

void UITableView::deleteRowsAtIndexPaths(const NSIndexPathArray& indexPaths, UITableViewRowAnimation animation) {
  if (!loaded_) return reloadData();
  // The set counts a path given twice just once. Paths name rows as they were before the deletion.
  std::set<NSIndexPath> gone(indexPaths.begin(), indexPaths.end());
  remap(
      [&](NSIndexPath ip) -> std::optional<NSIndexPath> {
        if (gone.count(ip)) return std::nullopt;
        int64_t before = 0;
        for (const auto& g : gone) {
          // A row moves up by the number of deleted rows above it in its section. Deleting rows 1
          // and 3 turns row 4 into row 2.
          if (g.section() == ip.section() && g.row() < ip.row()) ++before;
        }
        return NSIndexPath::indexPathForRow(ip.row() - before, ip.section());
      },
      [](int64_t s) -> std::optional<int64_t> { return s; });
  // The rows that close the gap already have cells or are made by tile, so none is faded in.
  afterUpdate({}, animation);
}

void UITableView::insertSections(const NSIndexSet& sections, UITableViewRowAnimation animation) {
  if (!loaded_) return reloadData();
  auto mapSection = [&](int64_t s) {
    // Indexes come in ascending order and name the sections after the insertion. Inserting 0 and 1
    // moves old section 0 to 1 and then to 2.
    for (auto at : sections.indexes()) {
      if (static_cast<int64_t>(at) <= s) ++s;
    }
    return s;
  };
  remap([&](NSIndexPath ip) -> std::optional<NSIndexPath> {
    return NSIndexPath::indexPathForRow(ip.row(), mapSection(ip.section()));
  },
        [&](int64_t s) -> std::optional<int64_t> { return mapSection(s); });
  // Measured first so that the new sections' row counts are known when their rows are listed.
  computeLayout();
  afterUpdate(rowsOfSections(*this, sections), animation);
}

void UITableView::deleteSections(const NSIndexSet& sections, UITableViewRowAnimation animation) {
  if (!loaded_) return reloadData();
  auto mapSection = [&](int64_t s) -> std::optional<int64_t> {
    if (sections.containsIndex(static_cast<NSUInteger>(s))) return std::nullopt;
    int64_t before = 0;
    for (auto g : sections.indexes()) {
      // Counts the deleted sections above this one in the old numbering. Deleting 0 and 2 turns
      // section 3 into section 1.
      if (static_cast<int64_t>(g) < s) ++before;
    }
    return s - before;
  };
  remap(
      [&](NSIndexPath ip) -> std::optional<NSIndexPath> {
        auto s = mapSection(ip.section());
        if (!s) return std::nullopt;
        return NSIndexPath::indexPathForRow(ip.row(), *s);
      },
      mapSection);
  afterUpdate({}, animation);
}

// Scrolling to rows.

void UITableView::scrollToRowAtIndexPath(NSIndexPath indexPath, UITableViewScrollPosition position, bool animated) {
  // Row positions must be current before the target offset is worked out from them.
  layoutIfNeeded();
  CGRect row = rectForRowAtIndexPath(indexPath);
  // A row that does not exist comes back as an empty rectangle at 0, so the call is dropped. Row 0
  // of section 0 is let through, since it can really lie there.
  if (row.size.height == 0 && row.origin.y == 0 && indexPath != NSIndexPath::indexPathForRow(0, 0)) return;
  CGRect b = bounds();
  UIEdgeInsets in = contentInset();
  // Height left between the content insets, where a row can be seen unobstructed.
  CGFloat visibleH = b.size.height - in.top - in.bottom;
  CGFloat y = b.origin.y;
  switch (position) {
    case UITableViewScrollPosition::Top:
      y = row.origin.y - in.top;
      break;
    case UITableViewScrollPosition::Middle:
      y = CGRectGetMidY(row) - in.top - visibleH / 2;
      break;
    case UITableViewScrollPosition::Bottom:
      // With a bounds height of 480, a top inset of 64 and a row ending at 880, visibleH is 416
      // and y is 880 - 64 - 416 = 400, which puts the row's end at the bottom edge.
      y = CGRectGetMaxY(row) - in.top - visibleH;
      break;
    case UITableViewScrollPosition::None:
      // None scrolls as little as possible, and not at all when the row is fully visible. For a
      // row that sticks out at both ends the second test decides.
      if (row.origin.y < b.origin.y + in.top) y = row.origin.y - in.top;
      if (CGRectGetMaxY(row) > b.origin.y + in.top + visibleH) y = CGRectGetMaxY(row) - in.top - visibleH;
      break;
  }
  CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
  // Rows near either end of the content cannot reach the asked position, so the offset stops at
  // the scroll limits.
  y = std::clamp(y, lo.y, hi.y);
  setContentOffset({b.origin.x, y}, animated);
}

// Selection.

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  // Selections are stored in the order they were made; this answers the topmost.
  return *std::min_element(selected_.begin(), selected_.end());
}

NSIndexPathArray UITableView::indexPathsForSelectedRows() const {
  NSIndexPathArray out = selected_;
  std::sort(out.begin(), out.end());
  return out;
}

void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated,
                                       UITableViewScrollPosition scrollPosition) {
  // Code-driven selection, which tells the delegate nothing. An absent path clears the selection,
  // and single selection clears the old row first, even if the new path then proves out of range.
  if (!allowsMultipleSelection_ || !indexPath) {
    for (const auto& ip : selected_) {
      if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false, animated);
    }
    selected_.clear();
  }
  if (!indexPath || indexPath->row() < 0 || indexPath->row() >= numberOfRowsInSection(indexPath->section())) return;
  if (std::find(selected_.begin(), selected_.end(), *indexPath) == selected_.end()) selected_.push_back(*indexPath);
  // A row off screen is just recorded; tile marks its cell when it scrolls in.
  if (auto it = visible_.find(*indexPath); it != visible_.end()) it->second->setSelected(true, animated);
  if (scrollPosition != UITableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, scrollPosition, animated);
}

void UITableView::deselectRowAtIndexPath(NSIndexPath indexPath, bool animated) {
  selected_.erase(std::remove(selected_.begin(), selected_.end(), indexPath), selected_.end());
  if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(false, animated);
}

// Selection by tap, with the delegate calls that the code-driven methods leave out. The delegate
// can refuse the row with nullopt or answer another one, which is then used throughout.
void UITableView::selectFromTouch(NSIndexPath ip) {
  auto keep = self();
  auto d = delegate();
  std::optional<NSIndexPath> target = d ? d->tableViewWillSelectRowAtIndexPath(this, ip) : std::optional(ip);
  if (!target) return;
  bool already = std::find(selected_.begin(), selected_.end(), *target) != selected_.end();
  // With multiple selection a second tap on a selected row takes it out again.
  if (allowsMultipleSelection_ && already) {
    deselectRowAtIndexPath(*target, false);
    if (d) d->tableViewDidDeselectRowAtIndexPath(this, *target);
    return;
  }
  if (!allowsMultipleSelection_) {
    // Copied because deselectRowAtIndexPath erases from selected_ while the loop runs.
    auto previous = selected_;
    for (const auto& old : previous) {
      if (old == *target) continue;
      deselectRowAtIndexPath(old, false);
      if (d) d->tableViewDidDeselectRowAtIndexPath(this, old);
    }
  }
  if (!already) selected_.push_back(*target);
  if (auto it = visible_.find(*target); it != visible_.end()) it->second->setSelected(true, false);
  // Sent last, once the state and the cell agree. With single selection, tapping the selected row
  // again sends it again.
  if (d) d->tableViewDidSelectRowAtIndexPath(this, *target);
}

void UITableView::cellTouchBegan(UITableViewCell* cell) {
  if (swipedRow_) {
    // A touch while a delete button shows only puts the row back.
    swipeCancelsTap_ = true;
    hideDeleteConfirmation();
    return;
  }
  // Remembered so that cellTouchEnded can tell whether the lift belongs to the same row.
  touchedRow_ = indexPathForCell(cell);
  if (!touchedRow_ || !allowsSelection_) return;
  auto d = delegate();
  if (d && !d->tableViewShouldHighlightRowAtIndexPath(this, *touchedRow_)) {
    // A row that may not highlight cannot be selected by this touch either, since the lift finds
    // no touched row.
    touchedRow_.reset();
    return;
  }
  cell->setHighlighted(true, false);
}

void UITableView::cellTouchEnded(UITableViewCell* cell, bool inside) {
  // Uses up the flag set by cellTouchBegan, so just the touch that closed the delete button is
  // swallowed.
  if (swipeCancelsTap_) {
    swipeCancelsTap_ = false;
    return;
  }
  auto keep = self();
  cell->setHighlighted(false, false);
  auto ip = indexPathForCell(cell);
  // The path is looked up again because the data may have changed under the finger; a cell that
  // now shows another row does not count as tapped.
  bool tapped = inside && touchedRow_ && ip && *ip == *touchedRow_ && allowsSelection_;
  // Cleared before the delegate is called, so its code finds no touch still pending.
  touchedRow_.reset();
  if (tapped) selectFromTouch(*ip);
}

// Swipe to delete.

bool UITableView::canSwipeDelete(NSIndexPath ip) {
  auto ds = dataSource();
  // Overriding the commit method is what turns swiping on; without it a delete button would have
  // nothing to call.
  if (!ds || !overrides(ds.get(), &UITableViewDataSource::tableViewCommitEditingStyle)) return false;
  if (!ds->tableViewCanEditRowAtIndexPath(this, ip)) return false;
  auto d = delegate();
  // With no delegate to ask, an editable row counts as deletable.
  return (d ? d->tableViewEditingStyleForRowAtIndexPath(this, ip) : UITableViewCellEditingStyle::Delete) ==
         UITableViewCellEditingStyle::Delete;
}

// Returns true when the table should scroll with this pan. It refuses sideways pans while a delete
// button shows, and leftward pans that start on a deletable row. An up or down pan closes an open
// button and scrolls.
bool UITableView::panShouldScroll(CGPoint start, CGPoint t) {
  bool sideways = std::fabs(t.x) > std::fabs(t.y);
  if (!sideways) {
    if (swipedRow_) hideDeleteConfirmation();
    return true;
  }
  if (swipedRow_) return false;
  auto ip = indexPathForRowAtPoint(start);
  return !(t.x < 0 && ip && canSwipeDelete(*ip));
}

void UITableView::foreignPan(UIGestureRecognizerState state, CGPoint start, CGPoint t, CGPoint v) {
  // The swipe is judged once, at its end, so the button does not follow the finger.
  if (state != UIGestureRecognizerState::Ended) return;
  auto keep = self();
  if (swipedRow_) {
    // With a button already open, a swipe to the right closes it and one to the left changes
    // nothing.
    if (t.x > 0) hideDeleteConfirmation();
    return;
  }
  // Left is negative. A drag of -20 at a speed of -400 opens the button by speed, while -20 at
  // -100 is ignored.
  if (t.x > -kSwipeDistance && v.x > -kSwipeSpeed) return;
  auto ip = indexPathForRowAtPoint(start);
  if (!ip) return;
  auto cell = cellForRowAtIndexPath(*ip);
  if (!cell) return;
  auto d = delegate();
  std::string title = d ? d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(this, *ip) : "";
  if (title.empty()) title = "Delete";
  if (d) d->tableViewWillBeginEditingRowAtIndexPath(this, *ip);
  swipedRow_ = ip;
  // Weak references, so the handler given to the cell keeps neither the table nor the cell alive.
  std::weak_ptr<UITableView> weak = std::static_pointer_cast<UITableView>(self());
  std::weak_ptr<UITableViewCell> weakCell = cell;
  cell->showDeleteConfirmation(title, [weak, weakCell] {
    auto table = weak.lock();
    auto cell = weakCell.lock();
    if (!table || !cell) return;
    // Found at the time of the tap, since rows may have moved after the button appeared.
    auto row = table->indexPathForCell(cell);
    if (!row) return;
    if (auto ds = table->dataSource()) {
      ds->tableViewCommitEditingStyle(table.get(), UITableViewCellEditingStyle::Delete, *row);
    }
    // If the commit deleted the row, remap has already closed the button and this does nothing;
    // otherwise it closes here.
    table->hideDeleteConfirmation();
  });
}

void UITableView::hideDeleteConfirmation() {
  if (!swipedRow_) return;
  auto ip = *swipedRow_;
  // Cleared before the cells and the delegate are called, so a nested call returns at once and the
  // delegate hears of the end once.
  swipedRow_.reset();
  // Goes over all visible cells because the swiped cell may already be stored under another path.
  for (auto& [p, cell] : visible_) cell->hideDeleteConfirmation();
  if (auto d = delegate()) d->tableViewDidEndEditingRowAtIndexPath(this, ip);
}
