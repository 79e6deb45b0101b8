/*
 * Keeps one shared provider behind a mutex and uses it to prepare a table's load-more row.
 * Instance returns the existing object or has allocWithZone make it; a reset hook clears both the
 * object and the allocated flag, so the next call starts afresh.
 */
#include "ui/DataSingleton.h"

#include <mutex>

#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/controls/UITableView.h"
#include "ui/LoadingCell.h"

namespace {

struct Shared {
  std::mutex lock;  // the class's lock
  std::shared_ptr<DataSingleton> instance;
  bool allocated = false;
};

Shared& shared() {
  // Never deleted, so the pointer captured by the reset hook stays valid.
  static Shared* s = [] {
    auto* made = new Shared;
    zv::ResetHooks::add([made] {
      // Declared before the lock, so it is destroyed after the unlock and the old instance is
      // released outside the mutex.
      std::shared_ptr<DataSingleton> forgotten;
      std::lock_guard lock(made->lock);
      forgotten.swap(made->instance);
      made->allocated = false;
    });
    return made;
  }();
  return *s;
}

}  // namespace

std::shared_ptr<DataSingleton> DataSingleton::allocWithZone() {
  auto& s = shared();
  std::lock_guard lock(s.lock);
  if (s.allocated) return nullptr;
  s.allocated = true;
  s.instance = std::make_shared<DataSingleton>(Token{});
  return s.instance;
}

std::shared_ptr<DataSingleton> DataSingleton::Instance() {
  {
    // This scope ends before allocWithZone, which takes the same non-recursive mutex and would
    // otherwise deadlock.
    auto& s = shared();
    std::lock_guard lock(s.lock);
    if (s.instance) return s.instance;
  }
  if (auto made = allocWithZone()) return made;
  std::lock_guard lock(shared().lock);  // another thread made it meanwhile
  return shared().instance;
}

std::shared_ptr<LoadingCell> DataSingleton::getLoadMoreCell(UITableView* tableView,
                                                            bool isLoadOver, const std::string& loadOverString,
                                                            const std::string& loadingString, bool isLoading) {
  std::shared_ptr<LoadingCell> cell;
  if (tableView) {
    cell = std::dynamic_pointer_cast<LoadingCell>(tableView->dequeueReusableCellWithIdentifier(LoadingCell::kReuseIdentifier));
  }
  if (!cell) cell = std::make_shared<LoadingCell>(UITableViewCellStyleDefault, LoadingCell::kReuseIdentifier);
  if (isLoadOver) {
    cell->lbl()->setText(loadOverString);
    // A reused cell may still be spinning from its last use.
    cell->loading()->stopAnimating();
  } else {
    cell->lbl()->setText(loadingString);
    if (isLoading) {
      cell->loading()->startAnimating();
    } else {
      cell->loading()->stopAnimating();
    }
  }
  cell->setNeedsLayout();
  return cell;
}
