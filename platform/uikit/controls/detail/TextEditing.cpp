/*
 * Works out edits and caret steps on the UTF-16 form of a UTF-8 text, so positions count code
 * units, not bytes. Positions past the end are clamped before use. The functions keep no state;
 * moving left reuses backspaceRange, so both agree on where a character starts.
 */
#include "platform/uikit/controls/detail/TextEditing.h"

#include <algorithm>

namespace zv::detail {

namespace {
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
}  // namespace

NSRange TextEditing::clampRange(NSRange range, NSUInteger length) {
  NSUInteger location = std::min(range.location, length);
  // The location is clamped first, so the unsigned subtraction can't wrap: in 5 units, {3, 10}
  // becomes {3, 2} and {9, 1} becomes {5, 0}.
  NSUInteger len = std::min(range.length, length - location);
  return {location, len};
}

std::string TextEditing::replace(const std::string& text, NSRange range, const std::string& replacement) {
  std::u16string units = NSString::utf16(text);
  NSRange r = clampRange(range, units.size());
  units.replace(r.location, r.length, NSString::utf16(replacement));
  return NSString::fromUtf16(units);
}

NSRange TextEditing::backspaceRange(const std::string& text, NSUInteger caret) {
  std::u16string units = NSString::utf16(text);
  caret = std::min<NSUInteger>(caret, units.size());
  if (caret == 0) return {0, 0};
  NSUInteger len = 1;
  // A low half counts as part of a pair only when the unit before it isn't a low half too.
  if (caret >= 2 && isLowSurrogate(units[caret - 1]) && !isLowSurrogate(units[caret - 2])) len = 2;
  return {caret - len, len};
}

NSUInteger TextEditing::moveCaret(const std::string& text, NSUInteger caret, int direction) {
  std::u16string units = NSString::utf16(text);
  caret = std::min<NSUInteger>(caret, units.size());
  if (direction < 0) return backspaceRange(text, caret).location;
  if (caret >= units.size()) return caret;
  NSUInteger next = caret + 1;
  if (next < units.size() && isLowSurrogate(units[next])) ++next;
  return next;
}

std::string TextEditing::bullets(NSUInteger length) {
  std::string out;
  for (NSUInteger i = 0; i < length; ++i) out += "\u2022";
  return out;
}

}  // namespace zv::detail
