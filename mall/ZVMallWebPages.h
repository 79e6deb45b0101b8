#pragma once

#include <memory>
#include <string>

class UINavigationController;

// The mall's rules pages on the app's web server: below "html5/jifen/" of
// the API base address, a Chinese and an English page each, the Chinese one
// when the phone's first language is Chinese.
namespace ZVMallWebPages {

enum Page { kPointsRules, kLevelRules };

std::string address(Page page);
// Pushes the in-app web screen on the page.
void open(const std::shared_ptr<UINavigationController>& navigation, const std::string& url, const std::string& title);

}  // namespace ZVMallWebPages
