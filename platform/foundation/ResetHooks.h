#pragma once

#include <functional>

namespace zv {

// Singletons created on first use register here how to forget their state, so
// that every test case starts from a freshly launched process.
class ResetHooks {
 public:
  static void add(std::function<void()> hook);
  static void runAll();
};

}  // namespace zv
