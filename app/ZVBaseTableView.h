#pragma once

#include "platform/uikit/controls/UITableView.h"

// The table of the table screens: it always bounces vertically, so that a
// short list can still be pulled to refresh or to load more.
class ZVBaseTableView : public UITableView {
 public:
  ZVBaseTableView(CGRect frame, UITableViewStyle style);
  explicit ZVBaseTableView(CGRect frame) : ZVBaseTableView(frame, UITableViewStyle::Plain) {}

  // Hides the separator lines of the empty rows below the last one.
  void setExtraCellLineHidden();
};
