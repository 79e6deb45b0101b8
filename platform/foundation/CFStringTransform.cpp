/*
 * Rewrites UTF-8 text through an ICU transliterator, replacing the caller's string only once
 * everything has succeeded.
 */
#include "platform/foundation/CFStringTransform.h"

#include <memory>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "platform/foundation/NSString.h"

const CFStringRef kCFStringTransformToLatin = "Any-Latin";
// Splits an accented letter into base and mark, drops the mark and recomposes: é becomes e.
const CFStringRef kCFStringTransformStripDiacritics = "NFD; [:Nonspacing Mark:] Remove; NFC";


bool CFStringTransform(std::string& string, CFStringRef transform, bool reverse) {
  // ICU counts lengths in 32-bit integers, hence the limit on size.
  if (!transform || string.size() > INT32_MAX || !NSString::isValidUTF8(string)) return false;
  UErrorCode status = U_ZERO_ERROR;
  // Made per call: a transliterator is not safe to share between threads.
  std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
      icu::UnicodeString::fromUTF8(transform), reverse ? UTRANS_REVERSE : UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !transliterator) return false;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(string);
  transliterator->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  string = std::move(out);
  return true;
}
