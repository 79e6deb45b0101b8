/*
 * Checks that sharedInstance hands out one object, changes included, until the reset hooks run and
 * the next call builds a fresh one.
 */
#include <gtest/gtest.h>

#include "platform/foundation/ResetHooks.h"

namespace {
struct Service {
  int value = 0;
};
}  // namespace

TEST(SharedInstance, OneInstanceUntilTheResetHooksRun) {
  auto first = zv::sharedInstance<Service>();
  first->value = 7;
  EXPECT_EQ(zv::sharedInstance<Service>(), first);
  zv::ResetHooks::runAll();
  EXPECT_NE(zv::sharedInstance<Service>(), first);
  EXPECT_EQ(zv::sharedInstance<Service>()->value, 0);
}
