#pragma once

// The shared sheet menu as a test sees it.
#include <memory>

#include "ui/YxActionView.h"
#include "ui/YxSheetMenu.h"

namespace zv::test {

// The sheet menu on screen, if any.
inline std::shared_ptr<YxSheetMenu> shownSheet() {
  const auto& menus = YxActionView::sharedActionView()->menus();
  return menus.empty() ? nullptr : std::dynamic_pointer_cast<YxSheetMenu>(menus.back());
}

// The cell of an entry of the sheet on screen, scrolled into view; null when none.
inline std::shared_ptr<UITableViewCell> sheetEntry(int64_t index) {
  auto menu = shownSheet();
  if (!menu) return nullptr;
  const auto path = NSIndexPath::indexPathForRow(index, 0);
  menu->tableView()->scrollToRowAtIndexPath(path, UITableViewScrollPosition::Middle, false);
  menu->tableView()->layoutIfNeeded();
  return menu->tableView()->cellForRowAtIndexPath(path);
}

}  // namespace zv::test
