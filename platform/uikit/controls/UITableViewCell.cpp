/*
 * Builds the views of a table row, lays them out by style, and turns touches into begin and end
 * reports to the owning table. The constructor makes the parts but can't add them; attachParts
 * does that once a shared_ptr owns the cell, from contentView() or the first layout. Most setters
 * store a value and request a layout, and layoutSubviews then places everything from the stored
 * state. Selection and highlight are separate flags that meet in updateSelectionLook. A touch runs
 * from touchesBegan through touchesMoved to an end or a cancel, with dragged_ keeping the table
 * from hearing a second end.
 */
#include "platform/uikit/controls/UITableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/detail/SheetButton.h"
#include "platform/uikit/controls/detail/TextBox.h"

namespace {
// Gap at the left edge, after the image and to the right of the accessory; without an accessory,
// also the gap to the right of the text.
constexpr CGFloat kMargin = 15;
// Width given to the built-in marks; a custom accessory view keeps its own frame size.
constexpr CGFloat kAccessoryWidth = 20;
}  // namespace

UITableViewCell::UITableViewCell() : UITableViewCell(UITableViewCellStyle::Default, "") {}

// No shared_ptr owns the cell while this runs, so the parts are made here and left out of the view
// tree.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier) {
  setBackgroundColor(UIColor::whiteColor());
  contentView_ = std::make_shared<UIView>(bounds());
  contentView_->setBackgroundColor(UIColor::clearColor());
  textLabel_ = std::make_shared<UILabel>();
  textLabel_->setFont(UIFont::systemFontOfSize(17));
  textLabel_->setBackgroundColor(UIColor::clearColor());
  imageView_ = std::make_shared<UIImageView>();
  // The other styles use the detail label without a null check during layout, so each of them must
  // get one here.
  if (style != UITableViewCellStyle::Default) {
    detailTextLabel_ = std::make_shared<UILabel>();
    detailTextLabel_->setBackgroundColor(UIColor::clearColor());
    switch (style) {
      case UITableViewCellStyle::Value1:
        detailTextLabel_->setFont(UIFont::systemFontOfSize(17));
        detailTextLabel_->setTextColor(UIColor::colorWithWhite(0.56, 1));
        detailTextLabel_->setTextAlignment(NSTextAlignment::Right);
        break;
      case UITableViewCellStyle::Value2:
        textLabel_->setFont(UIFont::boldSystemFontOfSize(12));
        textLabel_->setTextColor(UIColor::colorWithRed(0, 0.48, 1, 1));
        textLabel_->setTextAlignment(NSTextAlignment::Right);
        detailTextLabel_->setFont(UIFont::systemFontOfSize(12));
        break;
      // Subtitle lands here; Default was ruled out by the test above.
      default:
        detailTextLabel_->setFont(UIFont::systemFontOfSize(12));
        break;
    }
  }
  separator_ = std::make_shared<UIView>();
  separator_->setBackgroundColor(UIColor::colorWithWhite(0.78, 1));
  separator_->setUserInteractionEnabled(false);
  // Not added to the cell yet: updateSelectionLook inserts it while the row is lit and removes it
  // afterwards.
  defaultSelectedBackground_ = std::make_shared<UIView>();
  defaultSelectedBackground_->setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
}

UITableViewCell::~UITableViewCell() = default;

void UITableViewCell::attachParts() {
  // Expired until a shared_ptr owns the cell. Returning leaves everything unattached, and a later
  // call tries again.
  if (weak_from_this().expired()) return;
  // Added from back to front: background, content, separator. The test makes repeated calls cheap
  // and keeps them from reshuffling the stacking order.
  if (contentView_->superview().get() != this) {
    if (backgroundView_) addSubview(backgroundView_);
    addSubview(contentView_);
    addSubview(separator_);
  }
  // The text label stands for all three parts: if it isn't in the content view, the image view and
  // labels are added together.
  if (textLabel_->superview().get() != contentView_.get()) {
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    if (detailTextLabel_) contentView_->addSubview(detailTextLabel_);
  }
}

// Attaches first, so that views a caller adds to an owned cell's content view land above the image
// view and labels.
std::shared_ptr<UIView> UITableViewCell::contentView() {
  attachParts();
  return contentView_;
}

// A null view just removes the old one. On a cell not yet owned the view is only stored, and
// attachParts adds it later; otherwise index 0 keeps it behind the other parts.
void UITableViewCell::setBackgroundView(const std::shared_ptr<UIView>& view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = view;
  if (view && !weak_from_this().expired()) insertSubview(view, 0);
  setNeedsLayout();
}

// Refreshes the look at once, so a row that is lit swaps backgrounds immediately. Null brings back
// the default grey one.
void UITableViewCell::setSelectedBackgroundView(const std::shared_ptr<UIView>& view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = view;
  updateSelectionLook();
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
  accessoryType_ = type;
  setNeedsLayout();
}

void UITableViewCell::setAccessoryView(const std::shared_ptr<UIView>& view) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = view;
  setNeedsLayout();
}

// From here on the cell keeps its own inset: setSeparatorVisible no longer overwrites it with the
// table's, and nothing clears the flag.
void UITableViewCell::setSeparatorInset(UIEdgeInsets insets) {
  separatorInset_ = insets;
  ownSeparatorInset_ = true;
  setNeedsLayout();
}

// One text box serves all the marks. Glyph and colour are set again on each call, so a new type or
// tint shows at the next layout. None returns null without making a box.
std::shared_ptr<UIView> UITableViewCell::builtInAccessory() {
  std::string glyph;
  std::shared_ptr<UIColor> color = UIColor::colorWithWhite(0.7, 1);
  switch (accessoryType_) {
    case UITableViewCellAccessoryType::None:
      return nullptr;
    case UITableViewCellAccessoryType::DisclosureIndicator:
      glyph = "\u203A";
      break;
    case UITableViewCellAccessoryType::Checkmark:
      glyph = "\u2713";
      color = tintColor();  // the marks follow the tint, as on the phone
      break;
    case UITableViewCellAccessoryType::DetailButton:
    case UITableViewCellAccessoryType::DetailDisclosureButton:
      glyph = "\u24D8";
      color = tintColor();
      break;
  }
  if (!builtInAccessory_) builtInAccessory_ = zv::detail::makeTextBox("", UIFont::systemFontOfSize(22));
  builtInAccessory_->setText(glyph);
  builtInAccessory_->setTextColor(color);
  return builtInAccessory_;
}

// The accessory is placed first because its left edge fixes the content width, which in turn
// limits the labels. For a 320 by 44 row with a built-in mark, the mark starts at 320 - 15 - 20 =
// 285, the content is 280 wide, and the text runs from 15 to 280.
void UITableViewCell::layoutSubviews() {
  attachParts();
  CGRect b = bounds();
  // While the delete button shows, the content and accessory slide left by its width; the
  // backgrounds and separator stay put.
  CGFloat shift = deleteButton_ ? -kDeleteButtonWidth : 0;

  // Accessory: a custom view wins over the built-in marks.
  std::shared_ptr<UIView> accessory = accessoryView_ ? accessoryView_ : builtInAccessory();
  // The box outlives a change to None or to a custom view, so it has to be taken out of the tree
  // here or the old mark would stay on screen.
  if (builtInAccessory_ && accessory != builtInAccessory_) builtInAccessory_->removeFromSuperview();
  CGFloat contentWidth = b.size.width;
  if (accessory) {
    // A custom view keeps its size and is centred vertically; a built-in mark gets the full row
    // height.
    CGSize s = accessory == accessoryView_ ? accessory->frame().size : CGSizeMake(kAccessoryWidth, b.size.height);
    if (accessory->superview().get() != this) addSubview(accessory);
    accessory->setFrame(CGRectMake(b.size.width - kMargin - s.width + shift, (b.size.height - s.height) / 2, s.width,
                                   s.height));
    // Taking the shift back out keeps the content width the same with the delete button shown, so
    // text doesn't reflow as it slides: 285 - 5 = 280, and shifted 203 + 82 - 5 = 280.
    contentWidth = accessory->frame().origin.x - shift - 5;
  }
  contentView_->setFrame(CGRectMake(shift, 0, contentWidth, b.size.height));
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
  defaultSelectedBackground_->setFrame(b);

  // Labels by style.
  CGFloat x = kMargin + indentationLevel_ * 10;
  CGFloat h = b.size.height;
  if (imageView_->image()) {
    // Shrinks a tall image to the row height in proportion but never enlarges one: a fitted size
    // of 100 by 88 in a 44 point row becomes 50 by 44. A zero height gives zero width instead of a
    // division by zero.
    CGSize s = imageView_->sizeThatFits({h, h});
    CGFloat side = std::min(s.height, h);
    CGFloat w = s.height > 0 ? s.width * side / s.height : 0;
    imageView_->setFrame(CGRectMake(x, (h - side) / 2, w, side));
    x += w + kMargin;
  } else {
    imageView_->setFrame(CGRectZero);
  }
  // With an accessory the content view already stops 5 points short of it, so no further margin is
  // taken off.
  CGFloat right = contentWidth - (accessory ? 0 : kMargin);
  CGFloat width = std::max<CGFloat>(0, right - x);
  switch (style_) {
    case UITableViewCellStyle::Default:
      textLabel_->setFrame(CGRectMake(x, 0, width, h));
      break;
    // Centres the two labels as one block. With heights 20 and 15 in a 44 point row, the title
    // starts at 4.5 and the detail at 24.5. An empty detail counts as zero height, which centres
    // the title alone.
    case UITableViewCellStyle::Subtitle: {
      CGFloat th = textLabel_->sizeThatFits({width, 0}).height;
      CGFloat dh = detailTextLabel_->text().empty() ? 0 : detailTextLabel_->sizeThatFits({width, 0}).height;
      CGFloat top = (h - th - dh) / 2;
      textLabel_->setFrame(CGRectMake(x, top, width, th));
      detailTextLabel_->setFrame(CGRectMake(x, top + th, width, dh));
      break;
    }
    // The detail gets its width first and the title takes what is left. With 290 points available,
    // a detail of 200 cuts a title that wants 120 down to 90.
    case UITableViewCellStyle::Value1: {
      CGFloat dw = std::min(width, detailTextLabel_->sizeThatFits({width, h}).width);
      CGFloat tw = std::min(textLabel_->sizeThatFits({width, h}).width, width - dw);
      textLabel_->setFrame(CGRectMake(x, 0, std::max<CGFloat>(0, tw), h));
      detailTextLabel_->setFrame(CGRectMake(right - dw, 0, dw, h));
      break;
    }
    // A title column of at most 67 points, a gap of 6, then the detail: with x at 15 the detail
    // starts at 88. The clamp keeps its width from going negative in a narrow row.
    case UITableViewCellStyle::Value2: {
      CGFloat tw = std::min<CGFloat>(width, 67);
      textLabel_->setFrame(CGRectMake(x, 0, tw, h));
      detailTextLabel_->setFrame(CGRectMake(x + tw + 6, 0, std::max<CGFloat>(0, width - tw - 6), h));
      break;
    }
  }
  // Fills the strip at the right edge that the shifted content has left free.
  if (deleteButton_) deleteButton_->setFrame(CGRectMake(b.size.width - kDeleteButtonWidth, 0, kDeleteButtonWidth, h));
  CGFloat sepX = separatorInset_.left;
  separator_->setFrame(CGRectMake(sepX, h - 0.5, std::max<CGFloat>(0, b.size.width - sepX - separatorInset_.right), 0.5));
  // The accessory and the delete button are added after the separator and would otherwise cover
  // it.
  bringSubviewToFront(separator_);
}

// The table's inset applies until the cell has been given its own. A null color leaves the current
// one in place.
void UITableViewCell::setSeparatorVisible(bool visible, UIEdgeInsets tableInset, std::shared_ptr<UIColor> color) {
  if (!ownSeparatorInset_) separatorInset_ = tableInset;
  separator_->setHidden(!visible);
  if (color) separator_->setBackgroundColor(color);
  setNeedsLayout();
}

// The row is lit while either flag is set, unless the selection style is None; the flags
// themselves keep their values in that case.
void UITableViewCell::updateSelectionLook() {
  if (weak_from_this().expired()) return;
  bool on = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyle::None;
  auto look = selectedBackgroundView_ ? selectedBackgroundView_ : defaultSelectedBackground_;
  // A custom background may have been set while the default one was showing, so the default has to
  // go first.
  if (look != defaultSelectedBackground_) defaultSelectedBackground_->removeFromSuperview();
  if (on && look->superview().get() != this) {
    look->setFrame(bounds());
    insertSubviewBelowSubview(look, contentView_);
    // Before the parts are attached there is no content view to go below, so the index decides: 1
    // to sit above a background view, 0 without one.
    if (contentView_->superview().get() != this) insertSubview(look, backgroundView_ ? 1 : 0);
  }
  if (!on) look->removeFromSuperview();
  textLabel_->setHighlighted(on);
  if (detailTextLabel_) detailTextLabel_->setHighlighted(on);
}

// Stores the flag and updates the look in one step, whatever animated says.
void UITableViewCell::setSelected(bool selected, bool animated) {
  (void)animated;
  selected_ = selected;
  updateSelectionLook();
}

void UITableViewCell::setHighlighted(bool highlighted, bool animated) {
  (void)animated;
  highlighted_ = highlighted;
  updateSelectionLook();
}

// Resets selection, highlight and the delete button, and nothing else. Text, image, accessory and
// colours stay from the last row, so whoever fills the cell must set them again.
void UITableViewCell::prepareForReuse() {
  selected_ = highlighted_ = false;
  hideDeleteConfirmation();
  updateSelectionLook();
}

void UITableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onDelete) {
  // A second call while the button shows is ignored: the first title and handler stay.
  if (deleteButton_) return;
  // Kept in a local of its full type, because deleteButton_ is a plain UIView pointer without
  // onTap.
  auto button = std::make_shared<zv::detail::SheetButton>(title, UIFont::systemFontOfSize(17), UIColor::whiteColor());
  button->setBackgroundColor(UIColor::colorWithRed(1, 0.23, 0.19, 1));
  button->onTap = std::move(onDelete);
  deleteButton_ = button;
  addSubview(button);
  setNeedsLayout();
  // Lays out now, so the content has already moved aside when this returns.
  layoutIfNeeded();
}

void UITableViewCell::hideDeleteConfirmation() {
  if (!deleteButton_) return;
  deleteButton_->removeFromSuperview();
  // Must be reset before the layout below, which reads this pointer to decide whether the content
  // is shifted.
  deleteButton_.reset();
  setNeedsLayout();
  layoutIfNeeded();
}

void UITableViewCell::touchesBegan(const UITouchSet& touches, const UIEvent*) {
  // Measured in window coordinates, not in the cell, so the distance stays true even if the cell
  // moves under the finger.
  if (!touches.empty()) touchStart_ = (*touches.begin())->locationInView(nullptr);
  dragged_ = false;
  if (auto t = table_.lock()) t->cellTouchBegan(this);
}

// A finger that travels is a drag (of the table, or of something around it),
// not a tap on the row.
void UITableViewCell::touchesMoved(const UITouchSet& touches, const UIEvent*) {
  // Once the touch is a drag the table has had its end report, so further moves are ignored.
  if (touches.empty() || dragged_) return;
  const CGPoint now = (*touches.begin())->locationInView(nullptr);
  // Straight-line distance, limit included: a move of 6 across and 8 down is exactly 10 and still
  // a tap.
  if (std::hypot(now.x - touchStart_.x, now.y - touchStart_.y) <= kTapSlop) return;
  dragged_ = true;
  if (auto t = table_.lock()) t->cellTouchEnded(this, false);
}

void UITableViewCell::touchesEnded(const UITouchSet& touches, const UIEvent*) {
  if (dragged_) return;  // already let go of the row
  // Keeps the cell alive through the table's callback, which might drop the last other reference
  // to it.
  auto keep = self();
  // An empty touch set or a release outside the cell still ends the touch, but not as a tap.
  bool inside = !touches.empty() && pointInside((*touches.begin())->locationInView(self()), nullptr);
  if (auto t = table_.lock()) t->cellTouchEnded(this, inside);
}

// Ends the touch without a tap, unless a drag has already ended it.
void UITableViewCell::touchesCancelled(const UITouchSet&, const UIEvent*) {
  if (dragged_) return;
  if (auto t = table_.lock()) t->cellTouchEnded(this, false);
}
