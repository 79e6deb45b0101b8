/*
 * Keeps text and its attributes in step while it is cut, edited, compared and measured. The
 * attributes lie in runs, consecutive pieces that together cover the text, so a position is found
 * by adding up run lengths. An edit first splits runs at the ends of its range, then changes whole
 * runs, then lets normalise() join equal neighbours again. Text is edited as UTF-16, because
 * ranges count in those units. Measuring hands the string to TextLayout, with limits and defaults
 * derived from the drawing options.
 */
#include "platform/uikit/NSAttributedString.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/detail/TextLayout.h"

std::shared_ptr<UIFont> attributeFont(const NSAttributes& attributes) {
  auto it = attributes.find(NSFontAttributeName);
  if (it == attributes.end()) return nullptr;
  auto* f = std::get_if<std::shared_ptr<UIFont>>(&it->second);
  return f ? *f : nullptr;
}

std::shared_ptr<UIColor> attributeColor(const NSAttributes& attributes, const NSAttributedStringKey& key) {
  auto it = attributes.find(key);
  if (it == attributes.end()) return nullptr;
  auto* c = std::get_if<std::shared_ptr<UIColor>>(&it->second);
  return c ? *c : nullptr;
}

std::shared_ptr<NSParagraphStyle> attributeParagraphStyle(const NSAttributes& attributes) {
  auto it = attributes.find(NSParagraphStyleAttributeName);
  if (it == attributes.end()) return nullptr;
  auto* p = std::get_if<std::shared_ptr<NSParagraphStyle>>(&it->second);
  return p ? *p : nullptr;
}

double attributeNumber(const NSAttributes& attributes, const NSAttributedStringKey& key, double fallback) {
  auto it = attributes.find(key);
  if (it == attributes.end()) return fallback;
  auto* d = std::get_if<double>(&it->second);
  return d ? *d : fallback;
}

// Empty text gets no run, so the attributes passed with it are dropped.
NSAttributedString::NSAttributedString(const std::string& text, const NSAttributes& attributes)
    : text_(text), length_(NSString::length(text)) {
  if (length_ > 0) runs_.push_back({length_, attributes});
}

// Drops empty runs and joins neighbours with equal attributes: lengths 3, 0 and 2 with the same
// attributes become one run of 5. Fonts, colours and styles are compared here by pointer, so runs
// with two separate but alike font objects stay apart.
void NSAttributedString::normalise() {
  std::vector<Run> merged;
  for (auto& r : runs_) {
    if (r.length == 0) continue;
    if (!merged.empty() && merged.back().attributes == r.attributes) {
      merged.back().length += r.length;
    } else {
      merged.push_back(std::move(r));
    }
  }
  runs_ = std::move(merged);
}

// Subtracts rather than adding location and length, so a huge length can't overflow. With 5 units,
// {3, 10} becomes {3, 2} and {7, 1} becomes {5, 0}.
NSRange NSAttributedString::clip(NSRange range) const {
  if (range.location >= length_) return {length_, 0};
  return {range.location, std::min(range.length, length_ - range.location)};
}

// With runs of 3 and 2 units, index 3 fails 3 < 3, moves on and finds the second run, range {3,
// 2}. An index at or past the end gives empty attributes and {NSNotFound, 0}.
NSAttributes NSAttributedString::attributesAtIndex(NSUInteger index, NSRange* effectiveRange) const {
  NSUInteger at = 0;
  for (const auto& r : runs_) {
    if (index < at + r.length) {
      if (effectiveRange) *effectiveRange = {at, r.length};
      return r.attributes;
    }
    at += r.length;
  }
  if (effectiveRange) *effectiveRange = {NSNotFound, 0};
  return {};
}

std::shared_ptr<NSAttributedString> NSAttributedString::attributedSubstringFromRange(NSRange range) const {
  range = clip(range);
  auto out = std::make_shared<NSAttributedString>();
  out->text_ = NSString::substringWithRange(text_, range);
  out->length_ = range.length;
  NSUInteger at = 0;
  for (const auto& r : runs_) {
    // The overlap of this run with the range, in units of the whole text. For runs of 3 and 4 and
    // the range {2, 3}, the first gives 2 to 3 and the second 3 to 5, so the copy has runs of 1
    // and 2.
    const NSUInteger a = std::max(at, range.location), b = std::min(at + r.length, NSMaxRange(range));
    if (b > a) out->runs_.push_back({b - a, r.attributes});
    at += r.length;
  }
  return out;
}

bool NSAttributedString::isEqualToAttributedString(const NSAttributedString& other) const {
  if (text_ != other.text_ || runs_.size() != other.runs_.size()) return false;
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].length != other.runs_[i].length) return false;
    const auto& a = runs_[i].attributes;
    const auto& b = other.runs_[i].attributes;
    // With equal sizes, finding each key of a in b is enough; b can't hold an extra one.
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
      auto it = b.find(key);
      // The kinds must match before std::get below, which throws when the variant holds another
      // type.
      if (it == b.end() || it->second.index() != value.index()) return false;
      bool same = true;
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            const auto& w = std::get<T>(it->second);
            if constexpr (std::is_same_v<T, std::shared_ptr<UIFont>>) {
              same = v == w || (v && w && v->isEqual(*w));
            } else if constexpr (std::is_same_v<T, std::shared_ptr<UIColor>>) {
              same = isEqualColor(v, w);
            } else {
              // Numbers compare by value, paragraph styles by pointer: two style objects with the
              // same fields count as different.
              same = v == w;
            }
          },
          value);
      if (!same) return false;
    }
  }
  return true;
}

namespace {

// Without the line-fragment option the given size is ignored, and both limits are 0. With it, a
// zero or negative side also becomes 0, which means no limit on that side. Truncation is passed as
// the default line-break mode.
zv::detail::TextLayout layoutFor(const NSAttributedString& text, CGSize size, NSStringDrawingOptions options) {
  const bool wrap = (options & NSStringDrawingUsesLineFragmentOrigin) != 0;
  zv::detail::TextLayout::Defaults defaults;
  if (options & NSStringDrawingTruncatesLastVisibleLine) defaults.lineBreakMode = NSLineBreakByTruncatingTail;
  const CGFloat width = wrap && size.width > 0 ? size.width : 0;
  const CGFloat height = wrap && size.height > 0 ? size.height : 0;
  return zv::detail::TextLayout(text, defaults, width, 0, height, (options & NSStringDrawingUsesFontLeading) != 0);
}

}  // namespace

CGRect NSAttributedString::boundingRectWithSize(CGSize size, NSStringDrawingOptions options) const {
  const CGSize s = layoutFor(*this, size, options).size();
  return CGRectMake(0, 0, s.width, s.height);
}

CGSize NSAttributedString::size() const { return layoutFor(*this, {0, 0}, 0).size(); }

// Makes a run begin at index without changing what any character looks like: one run of 5 split at
// 2 becomes runs of 2 and 3. An index on a boundary, or at the end of the text, changes nothing.
void NSMutableAttributedString::splitAt(NSUInteger index) {
  NSUInteger at = 0;
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (index == at) return;
    if (index < at + runs_[i].length) {
      // The tail is built before the head is shortened, since its length comes from the old one: 0
      // + 5 - 2 = 3.
      Run tail{at + runs_[i].length - index, runs_[i].attributes};
      runs_[i].length = index - at;
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
      return;
    }
    at += runs_[i].length;
  }
}

// After the two splits no run crosses an end of the range, so each run is wholly inside or wholly
// outside. For one run of 10 and the range {2, 3}, the runs become 2, 3 and 5, and edit sees the
// middle one.
template <class F>
void NSMutableAttributedString::editRange(NSRange range, F&& edit) {
  range = clip(range);
  if (range.length == 0) return;
  splitAt(range.location);
  splitAt(NSMaxRange(range));
  NSUInteger at = 0;
  for (auto& r : runs_) {
    if (at >= range.location && at + r.length <= NSMaxRange(range)) edit(r.attributes);
    at += r.length;
  }
  normalise();
}

void NSMutableAttributedString::addAttribute(const NSAttributedStringKey& name, const NSAttributeValue& value,
                                             NSRange range) {
  editRange(range, [&](NSAttributes& a) { a[name] = value; });
}

void NSMutableAttributedString::addAttributes(const NSAttributes& attributes, NSRange range) {
  editRange(range, [&](NSAttributes& a) {
    for (const auto& [k, v] : attributes) a[k] = v;
  });
}

void NSMutableAttributedString::setAttributes(const NSAttributes& attributes, NSRange range) {
  editRange(range, [&](NSAttributes& a) { a = attributes; });
}

void NSMutableAttributedString::removeAttribute(const NSAttributedStringKey& name, NSRange range) {
  editRange(range, [&](NSAttributes& a) { a.erase(name); });
}

void NSMutableAttributedString::appendAttributedString(const NSAttributedString& other) {
  insertAttributedString(other, length_);
}

// A location equal to the length appends; one beyond it leaves the string as it was.
void NSMutableAttributedString::insertAttributedString(const NSAttributedString& other, NSUInteger location) {
  if (location > length_) return;
  const std::u16string mine = NSString::utf16(text_);
  const std::u16string theirs = NSString::utf16(other.string());
  splitAt(location);
  NSUInteger at = 0;
  // The split has put a run boundary at location, so the loop stops exactly there and i is where
  // the new runs belong.
  size_t i = 0;
  while (i < runs_.size() && at < location) at += runs_[i++].length;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i), other.runs().begin(), other.runs().end());
  text_ = NSString::fromUtf16(mine.substr(0, location) + theirs + mine.substr(location));
  length_ += other.length();
  normalise();
}

// Deletes the range, then inserts the new text at its start. Replacing {1, 2} in "abcdef" by "XY!"
// leaves "adef" first, then gives "aXY!def". A location at the end appends.
void NSMutableAttributedString::replaceCharactersInRange(NSRange range, const std::string& text) {
  if (range.location > length_) return;
  range = clip(range);
  // The new text takes the attributes of the first replaced character, or of
  // the one before when nothing is replaced.
  NSAttributes attributes;
  // Read before the runs are cut out below, while the replaced characters can still be looked up.
  if (range.length > 0) {
    attributes = attributesAtIndex(range.location);
  } else if (range.location > 0) {
    attributes = attributesAtIndex(range.location - 1);
  } else if (!runs_.empty()) {
    attributes = runs_.front().attributes;
  }
  if (range.length > 0) {
    splitAt(range.location);
    splitAt(NSMaxRange(range));
    NSUInteger at = 0;
    std::vector<Run> kept;
    for (auto& r : runs_) {
      if (!(at >= range.location && at + r.length <= NSMaxRange(range))) kept.push_back(r);
      at += r.length;
    }
    runs_ = std::move(kept);
    const std::u16string mine = NSString::utf16(text_);
    text_ = NSString::fromUtf16(mine.substr(0, range.location) + mine.substr(NSMaxRange(range)));
    length_ -= range.length;
  }
  if (!text.empty()) insertAttributedString(NSAttributedString(text, attributes), range.location);
  // Needed when text is empty: no insertion has merged the runs then, and the cut may have brought
  // two equal ones together.
  normalise();
}

CGSize sizeWithAttributes(const std::string& text, const NSAttributes& attributes) {
  return NSAttributedString(text, attributes).size();
}

CGRect boundingRectWithSize(const std::string& text, CGSize size, NSStringDrawingOptions options,
                            const NSAttributes& attributes) {
  return NSAttributedString(text, attributes).boundingRectWithSize(size, options);
}
