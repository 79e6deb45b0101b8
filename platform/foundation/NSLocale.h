#pragma once

#include <string>
#include <vector>

class NSLocale {
 public:
  // The phone's preferred languages, most preferred first ("en-US",
  // "zh-Hans-CN"): the user default "AppleLanguages" when it holds a list,
  // else derived from the environment's LANGUAGE / LC_ALL / LANG, else "en".
  static std::vector<std::string> preferredLanguages();
};
