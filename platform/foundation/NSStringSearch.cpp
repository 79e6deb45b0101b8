/*
 * Finds text regardless of case by comparing Unicode case foldings rather than the letters
 * themselves. The search text is folded once up front, then matched against foldings of the
 * haystack's code points from each start; the range returned counts UTF-16 units of the unfolded
 * text.
 */
#include <unicode/stringoptions.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "platform/foundation/NSString.h"

namespace {

// The full case folding of one code point.
std::u16string fold(const char16_t* units, int32_t length) {
  char16_t folded[8];
  UErrorCode error = U_ZERO_ERROR;
  const int32_t size = u_strFoldCase(reinterpret_cast<UChar*>(folded), 8, reinterpret_cast<const UChar*>(units), length,
                                     U_FOLD_CASE_DEFAULT, &error);
  // ICU reports the full length even when it exceeds the buffer, so a failure or an oversized
  // folding leaves the code point as it was.
  if (U_FAILURE(error) || size > 8) return std::u16string(units, static_cast<size_t>(length));
  return std::u16string(folded, static_cast<size_t>(size));
}

int32_t codePointLength(const std::u16string& text, size_t at) {
  return at + 1 < text.size() && U16_IS_LEAD(text[at]) && U16_IS_TRAIL(text[at + 1]) ? 2 : 1;
}

}  // namespace

NSRange NSString::rangeOfString(std::string_view text, std::string_view search, NSStringCompareOptions options) {
  if (!(options & NSCaseInsensitiveSearch)) return rangeOfString(text, search);
  if (search.empty()) return {NSNotFound, 0};
  const std::u16string haystack = utf16(text);
  const std::u16string needle = utf16(search);
  std::u16string folded;
  for (size_t i = 0; i < needle.size();) {
    const int32_t n = codePointLength(needle, i);
    folded += fold(needle.data() + i, n);
    i += static_cast<size_t>(n);
  }
  // Fold the text one code point at a time from each start, so that a match
  // maps back onto whole code points of the original.
  for (size_t start = 0; start < haystack.size(); start += static_cast<size_t>(codePointLength(haystack, start))) {
    size_t matched = 0;
    size_t at = start;
    while (matched < folded.size() && at < haystack.size()) {
      const int32_t n = codePointLength(haystack, at);
      const std::u16string piece = fold(haystack.data() + at, n);
      // A folding must fit whole into what is left: "STRASSE" matches all of "straße", as ß folds
      // to "ss", but a lone "s" does not match ß.
      if (piece.size() > folded.size() - matched || folded.compare(matched, piece.size(), piece) != 0) break;
      matched += piece.size();
      at += static_cast<size_t>(n);
    }
    if (matched == folded.size()) return {start, at - start};
  }
  return {NSNotFound, 0};
}
