#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSString.h"

using NSRegularExpressionOptions = uint64_t;
inline constexpr NSRegularExpressionOptions NSRegularExpressionCaseInsensitive = 1 << 0;
inline constexpr NSRegularExpressionOptions NSRegularExpressionDotMatchesLineSeparators = 1 << 3;
inline constexpr NSRegularExpressionOptions NSRegularExpressionAnchorsMatchLines = 1 << 4;

using NSMatchingOptions = uint64_t;

struct NSTextCheckingResult {
  NSRange range;  // UTF-16 units of the searched text
};

// A compiled pattern in the platform's (ICU) syntax. Immutable; safe to share
// between threads.
class NSRegularExpression {
 public:
  // nullptr for a pattern that does not compile; the reason goes to error.
  static std::shared_ptr<NSRegularExpression> regularExpressionWithPattern(std::string_view pattern,
                                                                           NSRegularExpressionOptions options,
                                                                           std::string* error = nullptr);
  ~NSRegularExpression();

  const std::string& pattern() const { return pattern_; }
  // The matches within range (UTF-16 units), in order; empty matches included.
  std::vector<NSTextCheckingResult> matchesInString(std::string_view text, NSMatchingOptions options,
                                                    NSRange range) const;
  std::vector<NSTextCheckingResult> matchesInString(std::string_view text) const {
    return matchesInString(text, 0, {0, NSString::length(text)});
  }

  struct Compiled;  // internal to the platform
  NSRegularExpression(std::string pattern, std::unique_ptr<Compiled> compiled);

 private:
  std::string pattern_;
  std::unique_ptr<Compiled> compiled_;
};
