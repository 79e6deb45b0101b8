/*
 * Builds the address of a rules page from the API base address, the page's name and the phone's
 * language.
 */
#include "mall/ZVMallWebPages.h"

#include "common/ZVHelper.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/uikit/UINavigationController.h"

namespace ZVMallWebPages {

std::string address(Page page) {
  const bool chinese = ZVHelper::getPreferredLanguage().rfind("zh", 0) == 0;
  const char* name = page == kPointsRules ? "points_rules" : "level_rules";
  // Nothing is put before "html5", so the base must end in a slash.
  return zv::apiBaseAddress() + "html5/jifen/" + name + (chinese ? "_zh" : "_en") + ".html";
}

void open(const std::shared_ptr<UINavigationController>& navigation, const std::string& url, const std::string& title) {
  (void)navigation, (void)url, (void)title;
}

}  // namespace ZVMallWebPages
