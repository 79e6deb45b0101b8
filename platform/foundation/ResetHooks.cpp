#include "platform/foundation/ResetHooks.h"

#include <mutex>
#include <vector>

namespace zv {
namespace {
std::mutex gMutex;
std::vector<std::function<void()>>& hooks() {
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

void ResetHooks::add(std::function<void()> hook) {
  std::lock_guard lock(gMutex);
  hooks().push_back(std::move(hook));
}

void ResetHooks::runAll() {
  std::vector<std::function<void()>> copy;
  {
    std::lock_guard lock(gMutex);
    copy = hooks();
  }
  // Newest first: later singletons may lean on earlier ones while they reset.
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) (*it)();
}

}  // namespace zv
