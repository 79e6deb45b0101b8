// Process entry: the desktop host runs the application. Until the app's own
// delegate exists, a placeholder shows an empty first screen.
#include <memory>

#include "platform/host/DesktopHost.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace {

class PlaceholderDelegate : public UIApplicationDelegate {
 public:
  bool applicationDidFinishLaunchingWithOptions(UIApplication*, const nlohmann::json&) override {
    window_ = std::make_shared<UIWindow>();
    auto root = std::make_shared<UIViewController>();
    root->view()->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(root->view()->bounds());
    label->setText("Zelvane");
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setTextColor(UIColor::grayColor());
    root->view()->addSubview(label);
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    return true;
  }
  std::shared_ptr<UIWindow> window() const override { return window_; }

 private:
  std::shared_ptr<UIWindow> window_;
};

}  // namespace

int main(int argc, char** argv) { return UIApplicationMain(argc, argv, std::make_shared<PlaceholderDelegate>()); }
