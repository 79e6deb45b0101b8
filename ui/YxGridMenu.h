#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/YxBaseMenu.h"

class UIImage;
class UILabel;
class UIScrollView;
class YxGridMenu;

// An item of the grid: its picture over its title.
class YxGridItem : public UIButton {
 public:
  static std::shared_ptr<YxGridItem> initWithTitle(const std::string& title, const std::shared_ptr<UIImage>& image);
  std::shared_ptr<YxGridMenu> menu() const { return menu_.lock(); }
  void setMenu(const std::shared_ptr<YxGridMenu>& menu) { menu_ = menu; }

  CGRect imageRectForContentRect(CGRect contentRect) const override;
  CGRect titleRectForContentRect(CGRect contentRect) const override;

 private:
  std::weak_ptr<YxGridMenu> menu_;
};

// A title over a grid of items (four a row, two rows in view, more scroll)
// and a cancel button. An item reports its index, cancel the number of
// items (the index after the last item).
class YxGridMenu : public YxBaseMenu {
 public:
  static std::shared_ptr<YxGridMenu> initWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                                   const std::vector<std::shared_ptr<UIImage>>& images);
  YxGridMenu();

  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<UIScrollView> contentScrollView() const { return contentScrollView_; }
  std::shared_ptr<YxButton> cancelButton() const { return cancelButton_; }
  const std::vector<std::string>& itemTitles() const { return itemTitles_; }
  const std::vector<std::shared_ptr<UIImage>>& itemImages() const { return itemImages_; }
  const std::vector<std::shared_ptr<YxGridItem>>& items() const { return items_; }

  void setupWithItemTitles(const std::vector<std::string>& itemTitles,
                           const std::vector<std::shared_ptr<UIImage>>& images);
  void setStyle(int64_t style) override;
  void layoutSubviews() override;
  // Places the items and sizes the scroll view to them.
  void layoutContentScrollView();
  CGFloat heightForWidth(CGFloat width) override;
  // An item or the cancel button was tapped.
  void tapAction(UIControl* sender);

  static constexpr CGFloat kTitleHeight = 40;
  static constexpr CGFloat kItemHeight = 100;
  static constexpr CGFloat kCancelHeight = 44;
  static constexpr int kColumns = 4;
  static constexpr int kRowsInView = 2;

 private:
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIScrollView> contentScrollView_;
  std::shared_ptr<YxButton> cancelButton_;
  std::vector<std::string> itemTitles_;
  std::vector<std::shared_ptr<UIImage>> itemImages_;
  std::vector<std::shared_ptr<YxGridItem>> items_;
};
