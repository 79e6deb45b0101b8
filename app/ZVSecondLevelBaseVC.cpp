#include "app/ZVSecondLevelBaseVC.h"

#include "common/ZVHelper.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"

void ZVSecondLevelBaseVC::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(ZVStyle::pageBackground());
  std::weak_ptr<UIViewController> weak = self();
  navigationItem()->setLeftBarButtonItem(ZVHelper::sharedManager()->UIBarLeft(UIImage::imageNamed("back"), [weak] {
    if (auto me = std::dynamic_pointer_cast<ZVSecondLevelBaseVC>(weak.lock())) me->goBackAction();
  }));
}

void ZVSecondLevelBaseVC::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  ZVProgressHUD::dismiss();
}

void ZVSecondLevelBaseVC::goBackAction() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
