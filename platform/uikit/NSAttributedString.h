/*
 * Declares text that carries attributes, the values those attributes can take, and the functions
 * that measure and draw it. A string holds its text, its length and a list of runs in text order.
 * Attributes map a key to a variant, so a reader has to ask for the right kind, which the typed
 * read functions do. The mutable class changes the same fields in place through a few private
 * helpers. The free functions take plain text with one set of attributes for all of it.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/NSString.h"
#include "platform/quartz/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"

// The constants after the enum give its values their unscoped platform names, so both spellings
// can be used and mean the same.
enum class NSTextAlignment : int64_t { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
inline constexpr NSTextAlignment NSTextAlignmentLeft = NSTextAlignment::Left;
inline constexpr NSTextAlignment NSTextAlignmentCenter = NSTextAlignment::Center;
inline constexpr NSTextAlignment NSTextAlignmentRight = NSTextAlignment::Right;
inline constexpr NSTextAlignment NSTextAlignmentJustified = NSTextAlignment::Justified;
inline constexpr NSTextAlignment NSTextAlignmentNatural = NSTextAlignment::Natural;

enum class NSLineBreakMode : int64_t {
  ByWordWrapping = 0,
  ByCharWrapping = 1,
  ByClipping = 2,
  ByTruncatingHead = 3,
  ByTruncatingTail = 4,
  ByTruncatingMiddle = 5
};
inline constexpr NSLineBreakMode NSLineBreakByWordWrapping = NSLineBreakMode::ByWordWrapping;
inline constexpr NSLineBreakMode NSLineBreakByCharWrapping = NSLineBreakMode::ByCharWrapping;
inline constexpr NSLineBreakMode NSLineBreakByClipping = NSLineBreakMode::ByClipping;
inline constexpr NSLineBreakMode NSLineBreakByTruncatingHead = NSLineBreakMode::ByTruncatingHead;
inline constexpr NSLineBreakMode NSLineBreakByTruncatingTail = NSLineBreakMode::ByTruncatingTail;
inline constexpr NSLineBreakMode NSLineBreakByTruncatingMiddle = NSLineBreakMode::ByTruncatingMiddle;

using NSStringDrawingOptions = uint64_t;
// Bits to combine with |: wrapping (1) with truncation of the last visible line (32) is 33.
inline constexpr NSStringDrawingOptions NSStringDrawingUsesLineFragmentOrigin = 1 << 0;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesFontLeading = 1 << 1;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesDeviceMetrics = 1 << 3;
inline constexpr NSStringDrawingOptions NSStringDrawingTruncatesLastVisibleLine = 1 << 5;

// The mutable name below is an alias of this class, and attributes hold a style by shared pointer.
// Changing a style after it was applied therefore changes every string that shares the object;
// make a new one for a separate look.
class NSParagraphStyle {
 public:
  // Makes a new object per call, so a caller may change the result without touching anyone else's
  // default.
  static std::shared_ptr<NSParagraphStyle> defaultParagraphStyle() { return std::make_shared<NSParagraphStyle>(); }
  NSTextAlignment alignment = NSTextAlignment::Natural;
  NSLineBreakMode lineBreakMode = NSLineBreakMode::ByWordWrapping;
  CGFloat lineSpacing = 0;
  CGFloat paragraphSpacing = 0;
  CGFloat firstLineHeadIndent = 0;
  CGFloat headIndent = 0;
  void setAlignment(NSTextAlignment a) { alignment = a; }
  void setLineBreakMode(NSLineBreakMode m) { lineBreakMode = m; }
  void setLineSpacing(CGFloat s) { lineSpacing = s; }
};
using NSMutableParagraphStyle = NSParagraphStyle;

using NSAttributedStringKey = std::string;
inline const NSAttributedStringKey NSFontAttributeName = "NSFont";
inline const NSAttributedStringKey NSForegroundColorAttributeName = "NSColor";
inline const NSAttributedStringKey NSBackgroundColorAttributeName = "NSBackgroundColor";
inline const NSAttributedStringKey NSParagraphStyleAttributeName = "NSParagraphStyle";
inline const NSAttributedStringKey NSKernAttributeName = "NSKern";
inline const NSAttributedStringKey NSUnderlineStyleAttributeName = "NSUnderline";
inline const NSAttributedStringKey NSStrikethroughStyleAttributeName = "NSStrikethrough";
inline const NSAttributedStringKey NSStrikethroughColorAttributeName = "NSStrikethroughColor";
inline const NSAttributedStringKey NSBaselineOffsetAttributeName = "NSBaselineOffset";

// The attribute variant has no integer kind, so a style like this is stored as a double.
inline constexpr int64_t NSUnderlineStyleNone = 0;
inline constexpr int64_t NSUnderlineStyleSingle = 1;

// The value of one attribute: a font, a colour, a paragraph style or a number.
using NSAttributeValue =
    std::variant<std::shared_ptr<UIFont>, std::shared_ptr<UIColor>, std::shared_ptr<NSParagraphStyle>, double>;
using NSAttributes = std::map<NSAttributedStringKey, NSAttributeValue>;

// Typed reads of an attributes dictionary; empty when absent or of another kind.
std::shared_ptr<UIFont> attributeFont(const NSAttributes& attributes);
std::shared_ptr<UIColor> attributeColor(const NSAttributes& attributes, const NSAttributedStringKey& key);
std::shared_ptr<NSParagraphStyle> attributeParagraphStyle(const NSAttributes& attributes);
// Fallback also covers a value of another kind. Where a missing number must be told from a stored
// 0, pass a fallback that can't occur as a value.
double attributeNumber(const NSAttributes& attributes, const NSAttributedStringKey& key, double fallback = 0);

// Text with attributes over ranges counted in UTF-16 units. Ranges reaching
// past the end are cut at the end; ranges starting past it change nothing.
class NSAttributedString {
 public:
  // A run doesn't store its start, which is the sum of the lengths before it: with runs of 3, 2
  // and 4, the third starts at 5. Changing one length thus moves all later runs.
  struct Run {
    NSUInteger length;
    NSAttributes attributes;
  };

  NSAttributedString() = default;
  explicit NSAttributedString(const std::string& text, const NSAttributes& attributes = {});
  virtual ~NSAttributedString() = default;

  const std::string& string() const { return text_; }
  NSUInteger length() const { return length_; }
  // Returns a copy, so changing the result doesn't alter the string. effectiveRange may be null.
  NSAttributes attributesAtIndex(NSUInteger index, NSRange* effectiveRange = nullptr) const;
  std::shared_ptr<NSAttributedString> attributedSubstringFromRange(NSRange range) const;
  // The reference follows the string: edits rebuild or shift this list, so don't keep iterators
  // into it across one.
  const std::vector<Run>& runs() const { return runs_; }
  bool isEqualToAttributedString(const NSAttributedString& other) const;

  // Measures in points; see boundingRectWithSize below for the options.
  CGRect boundingRectWithSize(CGSize size, NSStringDrawingOptions options) const;
  CGSize size() const;
  void drawInRect(CGRect rect) const;
  void drawAtPoint(CGPoint point) const;

 protected:
  // Has to follow any change to the runs, because isEqualToAttributedString compares them one by
  // one and would call two alike strings different if one had a run left split.
  void normalise();
  NSRange clip(NSRange range) const;
  std::string text_;
  // Length of text_ in UTF-16 units, and also the sum of all run lengths, so text_, length_ and
  // runs_ must change together. A character outside the basic plane, such as U+1F600, counts as 2.
  NSUInteger length_ = 0;
  std::vector<Run> runs_;
};

class NSMutableAttributedString : public NSAttributedString {
 public:
  using NSAttributedString::NSAttributedString;
  // The copy gets its own text and runs, but its fonts, colours and styles are the same objects as
  // in other.
  explicit NSMutableAttributedString(const NSAttributedString& other) : NSAttributedString(other) {}

  void addAttribute(const NSAttributedStringKey& name, const NSAttributeValue& value, NSRange range);
  void addAttributes(const NSAttributes& attributes, NSRange range);
  void setAttributes(const NSAttributes& attributes, NSRange range);
  void removeAttribute(const NSAttributedStringKey& name, NSRange range);
  void appendAttributedString(const NSAttributedString& other);
  void insertAttributedString(const NSAttributedString& other, NSUInteger location);
  void replaceCharactersInRange(NSRange range, const std::string& text);
  void deleteCharactersInRange(NSRange range) { replaceCharactersInRange(range, ""); }

 private:
  // Defined in the .cpp file, so it can be used there but not from code that merely includes this
  // header.
  template <class F>
  void editRange(NSRange range, F&& edit);
  // Leaves neighbours with equal attributes behind, so the caller has to run normalise()
  // afterwards.
  void splitAt(NSUInteger index);
};

// The platform's string drawing additions. Sizes are in points, unrounded.
// Without NSStringDrawingUsesLineFragmentOrigin the text is one line (line
// breaks still break); with it, it wraps at words within size.width and stops
// at size.height (0 means unbounded).
CGSize sizeWithAttributes(const std::string& text, const NSAttributes& attributes);
CGRect boundingRectWithSize(const std::string& text, CGSize size, NSStringDrawingOptions options,
                            const NSAttributes& attributes);
// Draw into the current graphics context.
void drawInRect(const std::string& text, CGRect rect, const NSAttributes& attributes);
void drawAtPoint(const std::string& text, CGPoint point, const NSAttributes& attributes);
