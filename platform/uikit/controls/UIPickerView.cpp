/*
 * Builds a picker from one vertical scroll view per component, whose content inset lets the first
 * and last row reach the middle. The picker pulls counts, heights and views from its data source
 * and delegate on first use, not when they are set: each query calls ensureLoaded, and
 * layoutSubviews does the same job. User movement runs from the column's scroll callbacks through
 * settle to columnSettled, which tells the delegate. Selection made in code takes the same path in
 * the column but skips that report.
 */
#include "platform/uikit/controls/UIPickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/detail/TextBox.h"

namespace zv::detail {

// One wheel: a scroll view whose rows rest with one of them in the middle.
class PickerColumn : public UIScrollView {
 public:
  PickerColumn(UIPickerView* picker, int64_t component) : picker_(picker), component_(component) {
    setShowsVerticalScrollIndicator(false);
    setShowsHorizontalScrollIndicator(false);
    setAlwaysBounceVertical(true);
    setDecelerationRate(UIScrollViewDecelerationRateFast);
  }

  // The scroll view's delegate is a small helper that turns its events into
  // the picker's: land on whole rows, report the settled row.
  struct Settler : UIScrollViewDelegate {
    // Not owning: the column holds the settler, so a shared pointer here would form a cycle.
    PickerColumn* column = nullptr;
    void scrollViewWillEndDragging(UIScrollView*, CGPoint, CGPoint* target) override {
      // Moves the landing point to a whole row before the scroll view starts towards it. With
      // height 216 and rows of 32 the inset is 92, so a target of 15 gives (15 + 92) / 32 = 3.3,
      // row 3, and becomes 3 * 32 - 92 = 4.
      target->y = column->offsetForRow(column->rowForOffset(target->y));
    }
    void scrollViewDidEndDragging(UIScrollView*, bool decelerate) override {
      // If the wheel still has to move, its resting row is not known yet and
      // scrollViewDidEndDecelerating settles it instead.
      if (!decelerate) column->settle();
    }
    void scrollViewDidEndDecelerating(UIScrollView*) override { column->settle(); }
    void scrollViewDidEndScrollingAnimation(UIScrollView*) override {
      // Animations started by selectRow also end here; the flag lets through only those that a tap
      // began.
      if (column->reportWhenSettled_) column->settle();
    }
  };

  void attach() {
    if (!settler_) {
      settler_ = std::make_shared<Settler>();
      settler_->column = this;
      setDelegate(settler_);
    }
  }

  CGFloat rowHeight() const { return rowHeight_; }
  int64_t rows() const { return static_cast<int64_t>(rowViews_.size()); }
  int64_t selected() const { return selected_; }
  CGFloat inset() const { return (bounds().size.height - rowHeight_) / 2; }
  // The scroll offset that centres a row. Row 0 gives minus the inset, which is also the scroll
  // view's minimum offset.
  CGFloat offsetForRow(int64_t row) const { return static_cast<CGFloat>(row) * rowHeight_ - inset(); }
  // The inverse of offsetForRow, rounded to the nearest row and clamped to the ends; -1 means
  // there is no row to rest on.
  int64_t rowForOffset(CGFloat y) const {
    if (rows() == 0 || rowHeight_ <= 0) return -1;
    auto r = static_cast<int64_t>(std::llround((y + inset()) / rowHeight_));
    return std::clamp<int64_t>(r, 0, rows() - 1);
  }

  // Rebuilds the rows from the data source and delegate while keeping the selection where it still
  // fits. Old views are offered for reuse by row index, so a row is offered the view that stood at
  // the same place before.
  void reload() {
    attach();
    auto ds = picker_->dataSource();
    auto d = picker_->delegate();
    int64_t n = ds ? std::max<int64_t>(0, ds->pickerViewNumberOfRowsInComponent(picker_, component_)) : 0;
    CGFloat h = d ? d->pickerViewRowHeightForComponent(picker_, component_) : 0;
    rowHeight_ = h > 0 ? h : UIPickerView::kDefaultRowHeight;
    std::vector<std::shared_ptr<UIView>> old = rowViews_;
    for (auto& v : old) v->removeFromSuperview();
    rowViews_.clear();
    for (int64_t r = 0; r < n; ++r) {
      std::shared_ptr<UIView> reuse = static_cast<size_t>(r) < old.size() ? old[static_cast<size_t>(r)] : nullptr;
      std::shared_ptr<UIView> view = d ? d->pickerViewViewForRow(picker_, r, component_, reuse) : nullptr;
      if (!view) {
        auto box = zv::detail::makeTextBox(d ? d->pickerViewTitleForRow(picker_, r, component_) : "",
                                           UIFont::systemFontOfSize(21));
        view = box;
      }
      // Touches must land on the column, since its touchesEnded works out the tapped row.
      view->setUserInteractionEnabled(false);
      rowViews_.push_back(view);
      addSubview(view);
    }
    // With no rows this leaves -1, the value that means no selection; the next line picks row 0
    // once rows exist.
    if (selected_ >= n) selected_ = n - 1;
    if (selected_ < 0 && n > 0) selected_ = 0;
    placeRows();
  }

  void placeRows() {
    CGRect b = bounds();
    for (size_t r = 0; r < rowViews_.size(); ++r) {
      rowViews_[r]->setFrame(CGRectMake(0, static_cast<CGFloat>(r) * rowHeight_, b.size.width, rowHeight_));
    }
    setContentSize({b.size.width, rowHeight_ * static_cast<CGFloat>(rowViews_.size())});
    setContentInset(UIEdgeInsetsMake(inset(), 0, inset(), 0));
    // Has to come after the inset, because setContentInset shifts the offset by the change in
    // inset.
    if (selected_ >= 0) setContentOffset({0, offsetForRow(selected_)});
  }

  // Moves the wheel to a row and ignores one out of range. With report set, the delegate hears of
  // it when the wheel rests: after the animation, or at once if there is no distance to cover.
  void select(int64_t row, bool animated, bool report) {
    if (row < 0 || row >= rows()) return;
    selected_ = row;
    reportWhenSettled_ = report;
    CGPoint target{0, offsetForRow(row)};
    if (animated && target != contentOffset()) {
      setContentOffset(target, true);
    } else {
      setContentOffset(target);
      if (report) settle();
    }
  }

  void settle() {
    reportWhenSettled_ = false;
    int64_t row = rowForOffset(contentOffset().y);
    if (row < 0) return;
    setContentOffset({0, offsetForRow(row)});
    // Stored before the report, so a delegate that asks for the selected row gets the new one.
    selected_ = row;
    picker_->columnSettled(component_, row);
  }

  std::shared_ptr<UIView> rowView(int64_t row) const {
    return row >= 0 && row < rows() ? rowViews_[static_cast<size_t>(row)] : nullptr;
  }

  void touchesEnded(const UITouchSet& touches, const UIEvent*) override {
    if (touches.empty() || isDecelerating()) return;
    CGPoint p = (*touches.begin())->locationInView(self());
    // The touch is in content coordinates, which already include the scroll offset, so y = 70 with
    // rows of 32 is row 2 wherever the wheel stands.
    int64_t row = rowHeight_ > 0 ? static_cast<int64_t>(std::floor(p.y / rowHeight_)) : -1;
    if (row < 0 || row >= rows() || row == selected_) return;
    auto keep = self();
    select(row, true, true);
  }
  void touchesBegan(const UITouchSet&, const UIEvent*) override {}
  void touchesMoved(const UITouchSet&, const UIEvent*) override {}
  void touchesCancelled(const UITouchSet&, const UIEvent*) override {}

 private:
  // Not owning; the picker owns its columns.
  UIPickerView* picker_;
  int64_t component_;
  CGFloat rowHeight_ = UIPickerView::kDefaultRowHeight;
  int64_t selected_ = -1;
  bool reportWhenSettled_ = false;
  std::vector<std::shared_ptr<UIView>> rowViews_;
  std::shared_ptr<Settler> settler_;
};

}  // namespace zv::detail

UIPickerView::UIPickerView() : UIPickerView(CGRectMake(0, 0, 320, kHeight)) {}

UIPickerView::UIPickerView(CGRect frame) : UIView(frame) { setClipsToBounds(true); }

UIPickerView::~UIPickerView() = default;

void UIPickerView::setDataSource(const std::shared_ptr<UIPickerViewDataSource>& ds) {
  dataSource_ = ds;
  // Only marks the columns as stale. They are rebuilt at the next layout or query, so setting the
  // data source and then the delegate costs one reload.
  loaded_ = false;
  setNeedsLayout();
}

void UIPickerView::setDelegate(const std::shared_ptr<UIPickerViewDelegate>& d) {
  delegate_ = d;
  loaded_ = false;
  setNeedsLayout();
}

CGSize UIPickerView::sizeThatFits(CGSize size) const { return {size.width > 0 ? size.width : 320, kHeight}; }

// May leave the picker unloaded when no shared_ptr owns it yet; callers then see zero columns.
void UIPickerView::ensureLoaded() {
  if (!loaded_) reloadAllComponents();
}

int64_t UIPickerView::numberOfComponents() {
  ensureLoaded();
  return static_cast<int64_t>(columns_.size());
}

int64_t UIPickerView::numberOfRowsInComponent(int64_t component) {
  ensureLoaded();
  if (component < 0 || component >= static_cast<int64_t>(columns_.size())) return 0;
  return columns_[static_cast<size_t>(component)]->rows();
}

CGSize UIPickerView::rowSizeForComponent(int64_t component) {
  ensureLoaded();
  if (component < 0 || component >= static_cast<int64_t>(columns_.size())) return CGSizeZero;
  auto& c = columns_[static_cast<size_t>(component)];
  return {c->bounds().size.width, c->rowHeight()};
}

void UIPickerView::reloadAllComponents() {
  // self() needs an owning shared_ptr. loaded_ stays false here, so a later call tries again.
  if (weak_from_this().expired()) return;
  auto keep = self();
  // Set before layoutSubviews is called below, which would otherwise come straight back here.
  loaded_ = true;
  auto ds = dataSource();
  int64_t n = ds ? std::clamp<int64_t>(ds->numberOfComponentsInPickerView(this), 0, 16) : 0;
  std::vector<int64_t> keepRows;
  for (auto& c : columns_) keepRows.push_back(c->selected());
  for (auto& c : columns_) c->removeFromSuperview();
  columns_.clear();
  for (int64_t i = 0; i < n; ++i) {
    auto column = std::make_shared<zv::detail::PickerColumn>(this, i);
    columns_.push_back(column);
    addSubview(column);
  }
  // Gives the columns their frames first, because reload centres the selected row by the column's
  // height.
  layoutSubviews();
  for (int64_t i = 0; i < n; ++i) {
    auto& c = columns_[static_cast<size_t>(i)];
    c->reload();
    // Restores the old row by column index, cut to the new count: row 9 of a column that now has 5
    // rows becomes 4. An empty column yields -1, which select ignores.
    if (static_cast<size_t>(i) < keepRows.size()) c->select(std::min(keepRows[static_cast<size_t>(i)], c->rows() - 1), false, false);
  }
}

void UIPickerView::reloadComponent(int64_t component) {
  ensureLoaded();
  if (component < 0 || component >= static_cast<int64_t>(columns_.size())) return;
  columns_[static_cast<size_t>(component)]->reload();
}

void UIPickerView::selectRow(int64_t row, int64_t inComponent, bool animated) {
  ensureLoaded();
  if (inComponent < 0 || inComponent >= static_cast<int64_t>(columns_.size())) return;
  columns_[static_cast<size_t>(inComponent)]->select(row, animated, false);
}

int64_t UIPickerView::selectedRowInComponent(int64_t component) {
  ensureLoaded();
  if (component < 0 || component >= static_cast<int64_t>(columns_.size())) return -1;
  return columns_[static_cast<size_t>(component)]->selected();
}

std::shared_ptr<UIView> UIPickerView::viewForRow(int64_t row, int64_t forComponent) {
  ensureLoaded();
  if (forComponent < 0 || forComponent >= static_cast<int64_t>(columns_.size())) return nullptr;
  return columns_[static_cast<size_t>(forComponent)]->rowView(row);
}

void UIPickerView::columnSettled(int64_t component, int64_t row) {
  // The delegate may drop the picker from within its callback.
  auto keep = self();
  if (auto d = delegate()) d->pickerViewDidSelectRow(this, row, component);
}

void UIPickerView::layoutSubviews() {
  if (!loaded_) {
    reloadAllComponents();
    return;
  }
  CGRect b = bounds();
  auto d = delegate();
  size_t n = columns_.size();
  std::vector<CGFloat> widths(n, 0);
  CGFloat fixed = 0;
  size_t flexible = 0;
  for (size_t i = 0; i < n; ++i) {
    widths[i] = d ? d->pickerViewWidthForComponent(this, static_cast<int64_t>(i)) : 0;
    if (widths[i] > 0) fixed += widths[i];
    else ++flexible;
  }
  // Columns without a width of their own share what is left. In a 320 wide picker, widths 100, 0
  // and 0 give the last two 110 each; with 100 and 100 nothing is flexible and the pair starts at
  // x = 60.
  CGFloat share = flexible ? std::max<CGFloat>(0, b.size.width - fixed) / static_cast<CGFloat>(flexible) : 0;
  CGFloat total = fixed + share * static_cast<CGFloat>(flexible);
  CGFloat x = (b.size.width - total) / 2;
  for (size_t i = 0; i < n; ++i) {
    CGFloat w = widths[i] > 0 ? widths[i] : share;
    CGRect f = CGRectMake(x, 0, w, b.size.height);
    // placeRows scrolls back to the selected row, so running it on an unchanged frame would break
    // off a spin in progress.
    if (columns_[i]->frame() != f) {
      columns_[i]->setFrame(f);
      columns_[i]->placeRows();
    }
    x += w;
  }
  // Two hairlines around the middle band.
  CGFloat rowH = n ? columns_[0]->rowHeight() : kDefaultRowHeight;
  while (lines_.size() < 2) {
    auto line = std::make_shared<UIView>();
    line->setBackgroundColor(UIColor::colorWithWhite(0.8, 1));
    line->setUserInteractionEnabled(false);
    lines_.push_back(line);
  }
  for (size_t i = 0; i < 2; ++i) {
    if (showsSelectionIndicator_ && lines_[i]->superview().get() != this) addSubview(lines_[i]);
    if (!showsSelectionIndicator_) lines_[i]->removeFromSuperview();
    // For height 216 and rows of 32 the lines lie at 92 and 124.
    CGFloat y = (b.size.height - rowH) / 2 + (i ? rowH : 0);
    lines_[i]->setFrame(CGRectMake(0, y, b.size.width, 0.5));
  }
}
