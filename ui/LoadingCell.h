#pragma once

#include <memory>
#include <string>

#include "platform/uikit/controls/UIActivityIndicatorView.h"
#include "platform/uikit/controls/UITableViewCell.h"

// The row at the bottom of a feed while more rows load, or once nothing more
// comes: a short text centred in the row, the spinner just before it.
class LoadingCell : public UITableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "LoadingCell";

  LoadingCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

  const std::shared_ptr<UILabel>& lbl() const { return lbl_; }
  const std::shared_ptr<UIActivityIndicatorView>& loading() const { return loading_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<UILabel> lbl_;
  std::shared_ptr<UIActivityIndicatorView> loading_;
};
