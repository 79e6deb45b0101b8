#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace zv {

// Singletons created on first use register here how to forget their state, so
// that every test case starts from a freshly launched process.
class ResetHooks {
 public:
  static void add(std::function<void()> hook);
  static void runAll();
};

// The shared instance of T, made on first use and forgotten by the reset
// hooks, for the app's `sharedManager` / `shareInstance` singletons.
template <class T>
std::shared_ptr<T> sharedInstance() {
  static std::mutex mutex;
  static std::shared_ptr<T> instance;
  static const bool hooked = [] {
    ResetHooks::add([] {
      std::shared_ptr<T> forgotten;  // released outside the lock: destructors may reach singletons
      std::lock_guard lock(mutex);
      forgotten.swap(instance);
    });
    return true;
  }();
  (void)hooked;
  std::lock_guard lock(mutex);
  if (!instance) instance = std::make_shared<T>();
  return instance;
}

}  // namespace zv
