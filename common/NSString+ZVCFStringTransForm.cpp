/*
 * Romanises text in two passes: the first writes Latin letters with tone marks, the second strips
 * the marks from that result.
 */
#include "common/NSString+ZVCFStringTransForm.h"

#include "platform/foundation/CFStringTransform.h"

std::string NSStringZVCFStringTransForm::TranslateChineseCharactersIntoEnglishWithString(const std::string& string) {
  std::string latin = string;
  if (!CFStringTransform(latin, kCFStringTransformToLatin, false)) return string;
  CFStringTransform(latin, kCFStringTransformStripDiacritics, false);
  return latin;
}
