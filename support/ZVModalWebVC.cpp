/*
 * Wraps a web screen in a navigation controller so that it can be presented as a sheet and closed
 * with Done. The action mask is not stored here: its getter and setter pass through
 * webViewController to the root screen. The tint is stored here and applied when the sheet is
 * about to appear.
 */
#include "support/ZVModalWebVC.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIToolbar.h"
#include "support/ZVWebVC.h"

namespace {

// The root web screen, closed by Done instead of going back.
class ModalRootWebVC : public ZVWebVC {
 public:
  using ZVWebVC::ZVWebVC;
  void viewDidLoad() override {
    ZVWebVC::viewDidLoad();
    // Held weakly because the screen's own navigation item owns the button; a strong capture would
    // keep the screen alive in a cycle.
    std::weak_ptr<UIViewController> weak = self();
    navigationItem()->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Done, [weak] {
      auto me = weak.lock();
      if (auto sheet = me ? me->navigationController() : nullptr) sheet->dismissViewControllerAnimated(true);
    }));
  }
};

}  // namespace

ZVModalWebVC::ZVModalWebVC(const std::string& url) : UINavigationController(std::make_shared<ModalRootWebVC>(url)) {}

std::shared_ptr<ZVModalWebVC> ZVModalWebVC::initWithURL(const std::string& url) {
  return std::make_shared<ZVModalWebVC>(url);
}

std::shared_ptr<ZVWebVC> ZVModalWebVC::webViewController() const {
  // Gives null if the stack is empty or its root is not a web screen, which callers must check.
  return viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<ZVWebVC>(viewControllers().front());
}

uint64_t ZVModalWebVC::availableActions() const {
  auto web = webViewController();
  return web ? web->availableActions() : 0;
}

void ZVModalWebVC::setAvailableActions(uint64_t actions) {
  if (auto web = webViewController()) web->setAvailableActions(actions);
}

void ZVModalWebVC::viewWillAppear(bool animated) {
  UINavigationController::viewWillAppear(animated);
  if (!barsTintColor_) return;
  navigationBar()->setTintColor(barsTintColor_);
  if (auto web = webViewController(); web && web->toolbar()) web->toolbar()->setTintColor(barsTintColor_);
}
