/*
 * Compiles patterns with ICU and finds their matches in UTF-8 text. Pattern and text are both
 * converted to UTF-16 first, so the ranges returned count UTF-16 units, not bytes. The compiled
 * expression is kept for the object's lifetime, and each search runs on its own clone, which holds
 * the text and the match position.
 */
#include "platform/foundation/NSRegularExpression.h"

#include <unicode/uregex.h>


// Owns the ICU handle and closes it on destruction, so it must not be copied.
struct NSRegularExpression::Compiled {
  URegularExpression* regex = nullptr;  // the original; matching uses clones
  ~Compiled() {
    if (regex) uregex_close(regex);
  }
};

std::shared_ptr<NSRegularExpression> NSRegularExpression::regularExpressionWithPattern(
    std::string_view pattern, NSRegularExpressionOptions options, std::string* error) {
  uint32_t flags = 0;
  if (options & NSRegularExpressionCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  if (options & NSRegularExpressionDotMatchesLineSeparators) flags |= UREGEX_DOTALL;
  if (options & NSRegularExpressionAnchorsMatchLines) flags |= UREGEX_MULTILINE;
  const std::u16string units = NSString::utf16(pattern);
  UParseError parseError{};
  UErrorCode status = U_ZERO_ERROR;
  URegularExpression* regex = uregex_open(reinterpret_cast<const UChar*>(units.data()),
                                          static_cast<int32_t>(units.size()), flags, &parseError, &status);
  if (U_FAILURE(status) || !regex) {
    if (regex) uregex_close(regex);
    if (error) *error = std::string(u_errorName(status)) + " at offset " + std::to_string(parseError.offset);
    return nullptr;
  }
  auto compiled = std::make_unique<Compiled>();
  compiled->regex = regex;
  return std::make_shared<NSRegularExpression>(std::string(pattern), std::move(compiled));
}

NSRegularExpression::NSRegularExpression(std::string pattern, std::unique_ptr<Compiled> compiled)
    : pattern_(std::move(pattern)), compiled_(std::move(compiled)) {}

// Defaulted here because unique_ptr can only destroy Compiled where that type is complete.
NSRegularExpression::~NSRegularExpression() = default;

std::vector<NSTextCheckingResult> NSRegularExpression::matchesInString(std::string_view text, NSMatchingOptions,
                                                                       NSRange range) const {
  std::vector<NSTextCheckingResult> results;
  const std::u16string units = NSString::utf16(text);
  // A location equal to the size is let through, so a pattern that matches nothing can still match
  // at the end of the text.
  if (range.location > units.size()) return results;
  // The length is clipped before the addition so that a huge one cannot overflow the sum: with 10
  // units, location 2 and length NSNotFound, the end is min(10, 2 + 10) = 10.
  const size_t end = std::min<size_t>(units.size(), range.location + std::min<NSUInteger>(range.length, units.size()));
  UErrorCode status = U_ZERO_ERROR;
  URegularExpression* regex = uregex_clone(compiled_->regex, &status);  // a matcher is not shared between threads
  if (U_FAILURE(status) || !regex) return results;
  // ICU refers to this buffer without copying it, so units must outlive the clone.
  uregex_setText(regex, reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
  uregex_setRegion(regex, static_cast<int32_t>(range.location), static_cast<int32_t>(end), &status);
  while (U_SUCCESS(status) && uregex_findNext(regex, &status)) {
    const int32_t start = uregex_start(regex, 0, &status);
    const int32_t stop = uregex_end(regex, 0, &status);
    if (U_FAILURE(status)) break;
    // Offsets count from the start of the whole text, not of the region: start 4 and stop 7 give
    // {4, 3}.
    results.push_back({NSRange{static_cast<NSUInteger>(start), static_cast<NSUInteger>(stop - start)}});
  }
  uregex_close(regex);
  return results;
}
