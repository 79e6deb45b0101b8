/*
 * Opens community screens by kind: the maker registry supplies the screen, an optional step fills
 * in its values, and the navigation controller pushes it. The three public methods share one
 * helper and differ only in the kind and the values they pass on.
 */
#include "community/ZVCommunityEntries.h"

#include "common/ZVScreenMakers.h"
#include "platform/uikit/UINavigationController.h"

namespace {

std::shared_ptr<UIViewController> pushKind(const std::shared_ptr<UINavigationController>& navigation, ZVScreenKind kind,
                                           const std::function<void(UIViewController&)>& prepare) {
  if (!navigation) return nullptr;
  auto screen = ZVScreenMakers::make(kind);
  if (!screen) return nullptr;
  // Values go in before the push, so they are already set when the navigation controller first
  // shows the screen.
  if (prepare) prepare(*screen);
  navigation->pushViewController(screen, true);
  return screen;
}

}  // namespace

std::shared_ptr<UIViewController> ZVCommunityEntries::pushUserPage(
    const std::shared_ptr<UINavigationController>& navigation, const std::string& uid) {
  if (uid.empty()) return nullptr;
  // Capturing by reference works because pushKind calls this before it returns and does not keep
  // it.
  return pushKind(navigation, ZVScreenKind::UserPage, [&](UIViewController& screen) {
    // A screen without this interface is still pushed, just without the uid.
    if (auto* page = dynamic_cast<ZVUserPageEntry*>(&screen)) page->setUid(uid);
  });
}

std::shared_ptr<UIViewController> ZVCommunityEntries::pushSearch(
    const std::shared_ptr<UINavigationController>& navigation) {
  return pushKind(navigation, ZVScreenKind::CommunitySearch, {});
}

std::shared_ptr<UIViewController> ZVCommunityEntries::pushMessages(
    const std::shared_ptr<UINavigationController>& navigation, int readType,
    std::function<void(bool changed)> refreshBlock) {
  return pushKind(navigation, ZVScreenKind::CommunityMessages, [&](UIViewController& screen) {
    if (auto* messages = dynamic_cast<ZVUnreadMessagesEntry*>(&screen)) {
      messages->setReadType(readType);
      messages->setRefreshBlock(std::move(refreshBlock));
    }
  });
}
