#pragma once

// Taps a rider makes on the vehicle screens, through a fixture's own tap of a
// view (the window's hit-testing), on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITableViewCell.h"

namespace zv::test {

using TapView = std::function<void(const std::shared_ptr<UIView>&)>;

// A bar button of the screen: its right one (the dashboard's More) or its
// left one (back).
inline void tapBarButton(const TapView& tap, const std::shared_ptr<UIViewController>& screen, bool right) {
  ASSERT_TRUE(screen);
  auto item = right ? screen->navigationItem()->rightBarButtonItem() : screen->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(item);
  tap(item->viewForBar());
  Clock::advance(0.6);
}

// A row of a table on screen, scrolled into view first.
inline void tapTableRow(const TapView& tap, const std::shared_ptr<UITableView>& table, int64_t section, int64_t row) {
  const auto path = NSIndexPath::indexPathForRow(row, section);
  table->scrollToRowAtIndexPath(path, UITableViewScrollPosition::Middle, false);
  Clock::advance(0.05);
  auto cell = table->cellForRowAtIndexPath(path);
  ASSERT_TRUE(cell) << "row " << section << "/" << row << " not on screen";
  tap(cell);
  Clock::advance(0.5);
}

}  // namespace zv::test
