/*
 * Gives tables their row view, together with the enums that choose its layout, accessory and
 * selection look. The style is fixed at construction, while the rest can change at any time and is
 * picked up by a later layout or selection update. The members from table_ down to
 * hideDeleteConfirmation form the table's side of the class: the table is held weakly and hears of
 * touches through that pointer. A cell has to be owned by a shared_ptr before its parts can join
 * the view tree.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

// The cell holds just a weak_ptr to the table, so a declaration is enough here.
class UITableView;
namespace zv::detail {
class TextBox;
}

// Default is the one style without a detail label; the constructor and layoutSubviews both branch
// on this value.
enum class UITableViewCellStyle : int64_t { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
// The long unscoped names, here and after the other enums, let code written in the platform's
// style use the scoped values.
inline constexpr UITableViewCellStyle UITableViewCellStyleDefault = UITableViewCellStyle::Default;
inline constexpr UITableViewCellStyle UITableViewCellStyleValue1 = UITableViewCellStyle::Value1;
inline constexpr UITableViewCellStyle UITableViewCellStyleValue2 = UITableViewCellStyle::Value2;
inline constexpr UITableViewCellStyle UITableViewCellStyleSubtitle = UITableViewCellStyle::Subtitle;

// Both detail values draw the same mark. A custom accessory view overrides whichever value is set.
enum class UITableViewCellAccessoryType : int64_t {
  None = 0,
  DisclosureIndicator = 1,
  DetailDisclosureButton = 2,
  Checkmark = 3,
  DetailButton = 4
};
inline constexpr UITableViewCellAccessoryType UITableViewCellAccessoryNone = UITableViewCellAccessoryType::None;
inline constexpr UITableViewCellAccessoryType UITableViewCellAccessoryDisclosureIndicator =
    UITableViewCellAccessoryType::DisclosureIndicator;
inline constexpr UITableViewCellAccessoryType UITableViewCellAccessoryDetailDisclosureButton =
    UITableViewCellAccessoryType::DetailDisclosureButton;
inline constexpr UITableViewCellAccessoryType UITableViewCellAccessoryCheckmark =
    UITableViewCellAccessoryType::Checkmark;
inline constexpr UITableViewCellAccessoryType UITableViewCellAccessoryDetailButton =
    UITableViewCellAccessoryType::DetailButton;

// The cell only tells None from the rest: Blue, Gray and Default all show the same selected
// background.
enum class UITableViewCellSelectionStyle : int64_t { None = 0, Blue = 1, Gray = 2, Default = 3 };
inline constexpr UITableViewCellSelectionStyle UITableViewCellSelectionStyleNone = UITableViewCellSelectionStyle::None;
inline constexpr UITableViewCellSelectionStyle UITableViewCellSelectionStyleBlue = UITableViewCellSelectionStyle::Blue;
inline constexpr UITableViewCellSelectionStyle UITableViewCellSelectionStyleGray = UITableViewCellSelectionStyle::Gray;
inline constexpr UITableViewCellSelectionStyle UITableViewCellSelectionStyleDefault =
    UITableViewCellSelectionStyle::Default;

// The cell stores no separator style; whether its line shows arrives as a plain flag through
// setSeparatorVisible.
enum class UITableViewCellSeparatorStyle : int64_t { None = 0, SingleLine = 1, SingleLineEtched = 2 };
inline constexpr UITableViewCellSeparatorStyle UITableViewCellSeparatorStyleNone = UITableViewCellSeparatorStyle::None;
inline constexpr UITableViewCellSeparatorStyle UITableViewCellSeparatorStyleSingleLine =
    UITableViewCellSeparatorStyle::SingleLine;

// Not stored by the cell either, which just shows or hides a delete button when told to.
enum class UITableViewCellEditingStyle : int64_t { None = 0, Delete = 1, Insert = 2 };
inline constexpr UITableViewCellEditingStyle UITableViewCellEditingStyleNone = UITableViewCellEditingStyle::None;
inline constexpr UITableViewCellEditingStyle UITableViewCellEditingStyleDelete = UITableViewCellEditingStyle::Delete;
inline constexpr UITableViewCellEditingStyle UITableViewCellEditingStyleInsert = UITableViewCellEditingStyle::Insert;

// One row of a table: a content view holding the text label, the detail
// label (not in the default style) and the image view, laid out by the style;
// an accessory at the right; a separator line at the bottom.
class UITableViewCell : public UIView {
 public:
  // The style can't be changed afterwards, since it decides which labels exist and what fonts they
  // get.
  UITableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);
  UITableViewCell();
  ~UITableViewCell() override;

  UITableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Not const, unlike the other getters, because it may attach the parts first.
  std::shared_ptr<UIView> contentView();
  std::shared_ptr<UILabel> textLabel() const { return textLabel_; }
  // Null in the default style, as on the platform.
  std::shared_ptr<UILabel> detailTextLabel() const { return detailTextLabel_; }
  std::shared_ptr<UIImageView> imageView() const { return imageView_; }
  std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
  void setBackgroundView(const std::shared_ptr<UIView>& view);
  std::shared_ptr<UIView> selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(const std::shared_ptr<UIView>& view);

  UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(UITableViewCellAccessoryType type);
  std::shared_ptr<UIView> accessoryView() const { return accessoryView_; }
  void setAccessoryView(const std::shared_ptr<UIView>& view);
  UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  // Read at the next selection or highlight change, which then decides whether the row lights up.
  void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }
  UIEdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(UIEdgeInsets insets);
  bool hasOwnSeparatorInset() const { return ownSeparatorInset_; }
  CGFloat indentationLevel() const { return indentationLevel_; }
  // Each level moves the image and labels 10 points right at the next layout: level 2 starts them
  // at 15 + 20 = 35.
  void setIndentationLevel(CGFloat level) { indentationLevel_ = level; }

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated);
  // Forwards to the virtual overload, so a subclass that overrides that one sees both kinds of
  // call. Such an override hides this short form in the subclass unless it is brought back with a
  // using declaration.
  void setSelected(bool selected) { setSelected(selected, false); }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated);
  void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
  // The button pointer doubles as the flag, so the two can't disagree.
  bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
  // The delete button of swipe to delete, while shown.
  std::shared_ptr<UIView> deleteConfirmationButton() const { return deleteButton_; }

  // Called before the table hands the cell out again.
  virtual void prepareForReuse();

  void layoutSubviews() override;
  void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
  void touchesCancelled(const UITouchSet& touches, const UIEvent* event) override;

  // Internal to the platform: the table that shows the cell and the parts it sets.
  std::weak_ptr<UITableView> table_;
  // Adds what is missing and may be called repeatedly; does nothing until a shared_ptr owns the
  // cell.
  void attachParts();
  void setSeparatorVisible(bool visible, UIEdgeInsets tableInset, std::shared_ptr<UIColor> color);
  void showDeleteConfirmation(const std::string& title, std::function<void()> onDelete);
  void hideDeleteConfirmation();

  // Both the button's width and the distance the content slides left, so the two meet without a
  // gap.
  static constexpr CGFloat kDeleteButtonWidth = 82;
  // How far a finger may travel and still tap the row.
  static constexpr CGFloat kTapSlop = 10;

 private:
  // Has to run after a change to selected_, highlighted_ or the selected background for it to
  // show.
  void updateSelectionLook();
  std::shared_ptr<UIView> builtInAccessory();

  UITableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<UILabel> textLabel_;
  // Stays null for the whole life of a Default cell, so check it before use.
  std::shared_ptr<UILabel> detailTextLabel_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UIView> backgroundView_;
  // Null means that defaultSelectedBackground_ is used instead.
  std::shared_ptr<UIView> selectedBackgroundView_;
  std::shared_ptr<UIView> defaultSelectedBackground_;
  UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
  std::shared_ptr<UIView> accessoryView_;
  // Made when a mark is first needed, then kept and given a new glyph as the type changes.
  std::shared_ptr<zv::detail::TextBox> builtInAccessory_;
  std::shared_ptr<UIView> separator_;
  // In the order top, left, bottom, right. The left 15 lines the separator up with unindented text
  // until the table or the cell sets another inset.
  UIEdgeInsets separatorInset_{0, 15, 0, 0};
  bool ownSeparatorInset_ = false;
  UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Default;
  CGFloat indentationLevel_ = 0;
  // Independent of highlighted_: ending a highlight leaves a selected row lit.
  bool selected_ = false;
  bool highlighted_ = false;
  // Non-null exactly while the delete button is part of the row; layout shifts the content on that
  // basis.
  std::shared_ptr<UIView> deleteButton_;
  CGPoint touchStart_{};
  // Set once a touch passes kTapSlop and cleared by the next touchesBegan. While set, the end and
  // cancel handlers report nothing to the table.
  bool dragged_ = false;
};
