#include "app/ZVBaseTableView.h"

ZVBaseTableView::ZVBaseTableView(CGRect frame, UITableViewStyle style) : UITableView(frame, style) {
  setAlwaysBounceVertical(true);
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

void ZVBaseTableView::setExtraCellLineHidden() {
  // Any footer view ends the filler separators; an empty clear one shows nothing.
  auto footer = std::make_shared<UIView>();
  footer->setBackgroundColor(UIColor::clearColor());
  setTableFooterView(footer);
}
