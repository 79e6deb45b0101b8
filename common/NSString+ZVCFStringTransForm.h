#pragma once

#include <string>

struct NSStringZVCFStringTransForm {
  // The text in Latin letters without accents or tones: Chinese becomes
  // plain pinyin ("中国" -> "zhong guo"). Text that cannot be transformed
  // comes back as it was.
  static std::string TranslateChineseCharactersIntoEnglishWithString(const std::string& string);
};
