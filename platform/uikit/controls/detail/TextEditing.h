#pragma once

#include <string>

#include "platform/foundation/NSString.h"

namespace zv::detail {

// Editing a UTF-8 text by UTF-16 ranges, as the platform's text input counts.
struct TextEditing {
  // The range clamped into a text of `length` units.
  static NSRange clampRange(NSRange range, NSUInteger length);
  // text with the (clamped) range replaced.
  static std::string replace(const std::string& text, NSRange range, const std::string& replacement);
  // The range a backspace at `caret` removes: the character before it (both
  // halves of a surrogate pair), or an empty range at the start.
  static NSRange backspaceRange(const std::string& text, NSUInteger caret);
  // The caret moved one character left or right, never splitting a pair.
  static NSUInteger moveCaret(const std::string& text, NSUInteger caret, int direction);
  // `length` bullets, for secure entry.
  static std::string bullets(NSUInteger length);
};

}  // namespace zv::detail
