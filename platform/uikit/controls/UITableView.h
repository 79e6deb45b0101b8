/*
 * Declares a scrolling list view that pulls its rows from one weakly held object and asks another
 * for heights, views and permission, with a do-nothing default behind each question. Answers are
 * kept in per-section geometry records, and cells on screen are kept in a map keyed by index path.
 * Cells that leave the screen go into queues keyed by reuse identifier, from which the data source
 * can take them back while building a row. Selection, touch and swipe state are also stored as
 * index paths, so inserting or deleting rows means that all of this state has to be renumbered
 * together.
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
#include "platform/uikit/controls/UITableViewCell.h"

// Needed ahead of the definition because the two interfaces below take a pointer to the table,
// while the table in turn holds pointers to them.
class UITableView;

// The underlying type is fixed at 64 bits, and the values are written out so that they stay the
// same if the enumerators are reordered. The constants after the enum give the same values under
// unscoped names; being inline, they can sit in a header included from many source files.
enum class UITableViewStyle : int64_t { Plain = 0, Grouped = 1 };
inline constexpr UITableViewStyle UITableViewStylePlain = UITableViewStyle::Plain;
inline constexpr UITableViewStyle UITableViewStyleGrouped = UITableViewStyle::Grouped;

// The values are not contiguous: they run from 0 to 6 and then jump to 100. An array indexed by
// them would need a special case for Automatic, since a seven-entry table ends at index 6.
enum class UITableViewRowAnimation : int64_t {
  Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6, Automatic = 100
};
inline constexpr UITableViewRowAnimation UITableViewRowAnimationFade = UITableViewRowAnimation::Fade;
inline constexpr UITableViewRowAnimation UITableViewRowAnimationRight = UITableViewRowAnimation::Right;
inline constexpr UITableViewRowAnimation UITableViewRowAnimationLeft = UITableViewRowAnimation::Left;
inline constexpr UITableViewRowAnimation UITableViewRowAnimationTop = UITableViewRowAnimation::Top;
inline constexpr UITableViewRowAnimation UITableViewRowAnimationBottom = UITableViewRowAnimation::Bottom;
inline constexpr UITableViewRowAnimation UITableViewRowAnimationNone = UITableViewRowAnimation::None;
inline constexpr UITableViewRowAnimation UITableViewRowAnimationMiddle = UITableViewRowAnimation::Middle;
inline constexpr UITableViewRowAnimation UITableViewRowAnimationAutomatic = UITableViewRowAnimation::Automatic;

enum class UITableViewScrollPosition : int64_t { None = 0, Top = 1, Middle = 2, Bottom = 3 };
inline constexpr UITableViewScrollPosition UITableViewScrollPositionNone = UITableViewScrollPosition::None;
inline constexpr UITableViewScrollPosition UITableViewScrollPositionTop = UITableViewScrollPosition::Top;
inline constexpr UITableViewScrollPosition UITableViewScrollPositionMiddle = UITableViewScrollPosition::Middle;
inline constexpr UITableViewScrollPosition UITableViewScrollPositionBottom = UITableViewScrollPosition::Bottom;

// A height that leaves the choice to the table.
inline constexpr CGFloat UITableViewAutomaticDimension = -1;

// Where the table gets its rows. The table asks only for rows it shows.
class UITableViewDataSource {
 public:
  // Virtual, so that an implementation can be destroyed through a pointer to this interface.
  virtual ~UITableViewDataSource() = default;
  // The comma expression discards the unused parameter and returns 1. Together with the row
  // default of 0, a data source that overrides neither method describes one section with no rows.
  virtual int64_t numberOfSectionsInTableView(UITableView* tableView) { return (void)tableView, 1; }
  virtual int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) {
    (void)tableView, (void)section;
    return 0;
  }
  virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                          NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    // The default hands back no cell, so a data source that reports rows has to override this as
    // well as the count.
    return nullptr;
  }
  // Empty: no title.
  virtual std::string tableViewTitleForHeaderInSection(UITableView* tableView, int64_t section) {
    (void)tableView, (void)section;
    return "";
  }
  virtual std::string tableViewTitleForFooterInSection(UITableView* tableView, int64_t section) {
    (void)tableView, (void)section;
    return "";
  }
  virtual bool tableViewCanEditRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    // Rows are editable unless the data source says otherwise. This is a separate question from
    // which editing style applies, which the delegate answers.
    return true;
  }
  // A data source that implements this gets swipe to delete.
  virtual void tableViewCommitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle editingStyle,
                                           NSIndexPath forRowAtIndexPath) {
    (void)tableView, (void)editingStyle, (void)forRowAtIndexPath;
  }
};

// What the table asks and tells its delegate. Every method is optional; a
// height method the delegate does not implement leaves the table's own value.
class UITableViewDelegate : public UIScrollViewDelegate {
 public:
  virtual CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    // Returns the -1 marker rather than a real height, so code that uses the answer must test for
    // it before adding it to a position. Zero is a different answer from the marker.
    return UITableViewAutomaticDimension;
  }
  virtual CGFloat tableViewEstimatedHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    return UITableViewAutomaticDimension;
  }
  virtual CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) {
    (void)tableView, (void)section;
    return UITableViewAutomaticDimension;
  }
  virtual CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) {
    (void)tableView, (void)section;
    return UITableViewAutomaticDimension;
  }
  virtual std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) {
    (void)tableView, (void)section;
    // The return type is a plain view, so a delegate may supply something other than a
    // UITableViewHeaderFooterView. Such a view carries no reuse identifier.
    return nullptr;
  }
  virtual std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView* tableView, int64_t section) {
    (void)tableView, (void)section;
    return nullptr;
  }
  virtual void tableViewWillDisplayCell(UITableView* tableView, const std::shared_ptr<UITableViewCell>& cell,
                                        NSIndexPath forRowAtIndexPath) {
    (void)tableView, (void)cell, (void)forRowAtIndexPath;
  }
  virtual bool tableViewShouldHighlightRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    return true;
  }
  // Answer another index path to select that row instead, or none to select nothing.
  virtual std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    (void)tableView;
    // The path is wrapped in the optional unchanged, so a delegate that does not override this
    // lets the requested row be selected.
    return indexPath;
  }
  virtual void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
  }
  virtual void tableViewDidDeselectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
  }
  virtual UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView* tableView,
                                                                            NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    // With the data source's default of an editable row, overriding neither method leaves each row
    // open to deletion as far as these two answers go.
    return UITableViewCellEditingStyle::Delete;
  }
  // Empty: the platform's "Delete".
  virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView* tableView,
                                                                                 NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    return "";
  }
  virtual void tableViewWillBeginEditingRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
  }
  virtual void tableViewDidEndEditingRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
  }
};

// A header or footer view of a section that can be reused.
class UITableViewHeaderFooterView : public UIView {
 public:
  // The default argument makes this the default constructor too, and explicit keeps a bare string
  // from turning into a view. The class has no setter for the identifier.
  explicit UITableViewHeaderFooterView(const std::string& reuseIdentifier = "");
  // Returns a reference to the member, so a caller that needs the text after the view is gone must
  // copy it.
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  std::shared_ptr<UIView> contentView();
  // Hands back the held pointer as it is and creates nothing.
  std::shared_ptr<UILabel> textLabel() const { return textLabel_; }
  // Empty here, so an override has no base work to call.
  virtual void prepareForReuse() {}
  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<UILabel> textLabel_;
};

// A vertical list of sections of rows. Only the rows on screen have cells:
// cells that scroll off go to a queue per reuse identifier and come back
// through dequeueReusableCellWithIdentifier.
class UITableView : public UIScrollView {
 public:
  UITableView();
  UITableView(CGRect frame, UITableViewStyle style);
  // Delegates to the two-argument constructor, so the style is set in one place for both.
  explicit UITableView(CGRect frame) : UITableView(frame, UITableViewStyle::Plain) {}
  ~UITableView() override;

  UITableViewStyle style() const { return style_; }
  // Locks the weak pointer on each call. The result is null when no data source was set or when it
  // has been destroyed, so take it once into a local and test it; the local also keeps the object
  // alive during the call.
  std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource);
  // Typed as the table's own delegate interface, so table methods can be called without a cast.
  // That interface also extends the scroll view's, so one object can serve both roles. Null
  // follows the same rule as for the data source.
  std::shared_ptr<UITableViewDelegate> delegate() const { return tableDelegate_.lock(); }
  void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate);

  CGFloat rowHeight() const { return rowHeight_; }
  void setRowHeight(CGFloat h);
  CGFloat estimatedRowHeight() const { return estimatedRowHeight_; }
  // Only stores the number; no layout is triggered from here.
  void setEstimatedRowHeight(CGFloat h) { estimatedRowHeight_ = h; }
  CGFloat sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(CGFloat h);
  CGFloat sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(CGFloat h);
  UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(UITableViewCellSeparatorStyle style);
  std::shared_ptr<UIColor> separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const std::shared_ptr<UIColor>& color);
  UIEdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(UIEdgeInsets insets);
  std::shared_ptr<UIView> tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(const std::shared_ptr<UIView>& view);
  // Any footer view, even an empty one, ends the plain table's filler separators.
  std::shared_ptr<UIView> tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(const std::shared_ptr<UIView>& view);
  std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
  void setBackgroundView(const std::shared_ptr<UIView>& view);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool on) { allowsSelection_ = on; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  // Changes the flag only and leaves the current selection alone: with rows 1 and 3 selected,
  // turning this off keeps both in the list until something deselects them.
  void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }

  // Cells and their reuse.
  using CellFactory = std::function<std::shared_ptr<UITableViewCell>(const std::string& reuseIdentifier)>;
  // The factory is a std::function, so whatever it captures lives as long as the stored copy. A
  // lambda that captures an owner of the table by shared pointer would form a cycle.
  void registerClass(CellFactory factory, const std::string& forCellReuseIdentifier);
  // Shorthand that builds a factory from a type. Cell must derive from UITableViewCell, or the
  // shared pointer will not convert, and it needs a constructor taking a style and an identifier.
  // Cells made this way get the Default style; for another style, use the factory overload.
  template <class Cell>
  void registerClass(const std::string& forCellReuseIdentifier) {
    // The identifier arrives as a parameter when the factory runs, so the lambda captures nothing.
    registerClass([](const std::string& id) { return std::make_shared<Cell>(UITableViewCellStyle::Default, id); },
                  forCellReuseIdentifier);
  }
  // A queued cell, or null (the caller makes one).
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // A queued cell or a new one of the registered class; null when nothing is registered.
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     NSIndexPath forIndexPath);
  using HeaderFooterFactory =
      std::function<std::shared_ptr<UITableViewHeaderFooterView>(const std::string& reuseIdentifier)>;
  void registerClassForHeaderFooterViewReuseIdentifier(HeaderFooterFactory factory, const std::string& identifier);
  std::shared_ptr<UITableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(
      const std::string& identifier);

  // Data.
  void reloadData();
  void reloadRowsAtIndexPaths(const NSIndexPathArray& indexPaths, UITableViewRowAnimation withRowAnimation);
  void reloadSections(const NSIndexSet& sections, UITableViewRowAnimation withRowAnimation);
  void insertRowsAtIndexPaths(const NSIndexPathArray& indexPaths, UITableViewRowAnimation withRowAnimation);
  void deleteRowsAtIndexPaths(const NSIndexPathArray& indexPaths, UITableViewRowAnimation withRowAnimation);
  void insertSections(const NSIndexSet& sections, UITableViewRowAnimation withRowAnimation);
  void deleteSections(const NSIndexSet& sections, UITableViewRowAnimation withRowAnimation);
  // This and endUpdates have empty bodies, so edits made between them are not collected into a
  // batch.
  void beginUpdates() {}
  void endUpdates() {}
  // Counts the stored section records and does not ask the data source. A change in the data
  // source is therefore not visible here until the records are rebuilt.
  int64_t numberOfSections() const { return static_cast<int64_t>(sections_.size()); }
  int64_t numberOfRowsInSection(int64_t section) const;

  // Geometry and what is on screen.
  CGRect rectForSection(int64_t section) const;
  CGRect rectForHeaderInSection(int64_t section) const;
  CGRect rectForFooterInSection(int64_t section) const;
  CGRect rectForRowAtIndexPath(NSIndexPath indexPath) const;
  std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const;
  std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) const;
  // Takes a raw pointer, which is what the touch callbacks below receive, so a cell can be looked
  // up without a shared pointer to it.
  std::optional<NSIndexPath> indexPathForCell(const UITableViewCell* cell) const;
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(NSIndexPath indexPath);
  std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
  NSIndexPathArray indexPathsForVisibleRows();
  std::shared_ptr<UIView> headerViewForSection(int64_t section) const;
  std::shared_ptr<UIView> footerViewForSection(int64_t section) const;
  void scrollToRowAtIndexPath(NSIndexPath indexPath, UITableViewScrollPosition atScrollPosition, bool animated);

  // Selection. Done in code, it tells the delegate nothing.
  std::optional<NSIndexPath> indexPathForSelectedRow() const;
  NSIndexPathArray indexPathsForSelectedRows() const;
  void selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated,
                            UITableViewScrollPosition scrollPosition);
  void deselectRowAtIndexPath(NSIndexPath indexPath, bool animated);

  // Swipe to delete.
  std::optional<NSIndexPath> indexPathShowingDeleteConfirmation() const { return swipedRow_; }
  void hideDeleteConfirmation();

  // Cells waiting for reuse (all identifiers), and the filler separator lines
  // of a plain table without a footer view.
  size_t reusableCellCount() const;
  size_t fillerSeparatorCount() const { return fillers_.size(); }

  void layoutSubviews() override;
  void setFrame(CGRect frame) override;

  // Internal to the platform: touches on cells.
  void cellTouchBegan(UITableViewCell* cell);
  void cellTouchEnded(UITableViewCell* cell, bool inside);

  // Initial value of rowHeight_, so a table that is told nothing else starts with 44-point rows.
  static constexpr CGFloat kDefaultRowHeight = 44;
  static constexpr CGFloat kPlainHeaderHeight = 28;
  static constexpr CGFloat kGroupedHeaderHeight = 18;
  static constexpr CGFloat kGroupedTitledHeaderHeight = 38;

 protected:
  bool panShouldScroll(CGPoint start, CGPoint translation) override;
  void foreignPan(UIGestureRecognizerState state, CGPoint start, CGPoint translation, CGPoint velocity) override;

 private:
  // Geometry of one section, kept so that positions need not be asked for again.
  struct Section {
    CGFloat headerY = 0, headerH = 0;
    // Parallel to rowH: entry i of both describes row i, so the two must grow and shrink together.
    // A section without rows leaves both empty, so check before reading the first or last entry.
    std::vector<CGFloat> rowY;
    std::vector<CGFloat> rowH;
    CGFloat footerY = 0, footerH = 0;
    CGFloat endY = 0;
    std::string headerTitle, footerTitle;
  };
  void computeLayout();
  // Puts the table's header or footer view in its slot.
  void replaceEdgeView(std::shared_ptr<UIView>& slot, const std::shared_ptr<UIView>& view);
  CGFloat headerHeight(int64_t section, bool titled, bool hasView);
  CGFloat footerHeight(int64_t section, bool titled, bool hasView);
  // A section header's or footer's height: the delegate's answer when it
  // gave one, else the configured height, else the style's default.
  CGFloat edgeHeight(bool titled, bool hasView, CGFloat configured, std::optional<CGFloat> asked) const;
  void tile();
  void placeHeadersAndFooters(CGRect visible);
  void placeFillers(CGRect visible);
  void enqueue(const std::shared_ptr<UITableViewCell>& cell);
  void dropAllCells();
  std::shared_ptr<UITableViewCell> makeCell(NSIndexPath indexPath);
  // Both functions may return nothing, which lets an old row or section have no new place.
  // Renumbering matters because state is keyed by position: after an insertion at row 0, a cell
  // stored under row 3 shows the data that now belongs to row 4.
  void remap(const std::function<std::optional<NSIndexPath>(NSIndexPath)>& map,
             const std::function<std::optional<int64_t>(int64_t)>& sectionMap);
  void afterUpdate(const NSIndexPathArray& appearing, UITableViewRowAnimation animation);
  std::shared_ptr<UIView> makeTitleView(const std::string& title, bool header);
  bool canSwipeDelete(NSIndexPath indexPath);
  void selectFromTouch(NSIndexPath indexPath);

  // Has no initializer and no setter, so each constructor that does not delegate must set it, and
  // it stays fixed for the table's life.
  UITableViewStyle style_;
  // Weak, as is the delegate, so the table does not keep either alive and an owner that holds the
  // table forms no cycle. Something else must hold them: an object passed as a temporary shared
  // pointer is gone as soon as the statement ends.
  std::weak_ptr<UITableViewDataSource> dataSource_;
  std::weak_ptr<UITableViewDelegate> tableDelegate_;
  CGFloat rowHeight_ = kDefaultRowHeight;
  CGFloat estimatedRowHeight_ = 0;
  // Starts at the -1 marker instead of a number because the default depends on the style and on
  // whether there is a title, as the 28, 18 and 38 constants show.
  CGFloat sectionHeaderHeight_ = UITableViewAutomaticDimension;
  CGFloat sectionFooterHeight_ = UITableViewAutomaticDimension;
  UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyle::SingleLine;
  std::shared_ptr<UIColor> separatorColor_;
  // The order is top, left, bottom, right, so separators start 15 points in from the left edge and
  // run to the right one.
  UIEdgeInsets separatorInset_{0, 15, 0, 0};
  std::shared_ptr<UIView> tableHeaderView_;
  std::shared_ptr<UIView> tableFooterView_;
  std::shared_ptr<UIView> backgroundView_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;

  bool loaded_ = false;
  std::vector<Section> sections_;
  CGFloat contentTop_ = 0;
  // Owns the cells on screen. As a map it holds one cell per path and iterates in the ordering of
  // NSIndexPath, not in the order in which cells were added.
  std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visible_;
  // Each identifier has its own queue, so a cell must go back under the identifier it was made
  // with, or a caller would receive a cell of the wrong kind.
  std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reuse_;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, HeaderFooterFactory> headerFactories_;
  // Kept apart from the cell queues, so a cell and a header can use the same identifier without
  // clashing. Headers and footers share this one. It holds only UITableViewHeaderFooterView,
  // whereas the maps below accept any view.
  std::map<std::string, std::vector<std::shared_ptr<UITableViewHeaderFooterView>>> headerReuse_;
  // Keyed by section number, so inserting or deleting a section shifts the meaning of the later
  // keys here and in footers_.
  std::map<int64_t, std::shared_ptr<UIView>> headers_;
  std::map<int64_t, std::shared_ptr<UIView>> footers_;
  std::vector<std::shared_ptr<UIView>> fillers_;
  // A vector does not reject duplicates, so code that adds a path must check first that it is not
  // already there. The paths are positions, not row identities, and go stale when rows move.
  std::vector<NSIndexPath> selected_;
  std::optional<NSIndexPath> touchedRow_;
  std::optional<NSIndexPath> swipedRow_;
  bool swipeCancelsTap_ = false;
};
