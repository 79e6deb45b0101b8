#pragma once

// The screens the post screens open that live beside them: the user page,
// the community search and the messages screen. They are reached through
// ZVScreenMakers, so a post screen works (and opens nothing) before they are
// registered; the screen registered for a kind takes its values through the
// interfaces below.
#include <functional>
#include <memory>
#include <string>

class UINavigationController;
class UIViewController;

// The user page takes the member's uid before it is pushed.
class ZVUserPageEntry {
 public:
  virtual ~ZVUserPageEntry() = default;
  virtual void setUid(const std::string& uid) = 0;
};

// The community messages screen: what it reads (1: praises and comments) and
// what it tells its opener when it is left (true when something changed).
class ZVUnreadMessagesEntry {
 public:
  virtual ~ZVUnreadMessagesEntry() = default;
  virtual void setReadType(int readType) = 0;
  virtual void setRefreshBlock(std::function<void(bool changed)> refreshBlock) = 0;
};

struct ZVCommunityEntries {
  // Each pushes (animated) a new screen of its kind and returns it; null,
  // and nothing pushed, when the kind has no screen or there is no uid.
  static std::shared_ptr<UIViewController> pushUserPage(const std::shared_ptr<UINavigationController>& navigation,
                                                        const std::string& uid);
  static std::shared_ptr<UIViewController> pushSearch(const std::shared_ptr<UINavigationController>& navigation);
  static std::shared_ptr<UIViewController> pushMessages(const std::shared_ptr<UINavigationController>& navigation,
                                                        int readType, std::function<void(bool changed)> refreshBlock);
};
