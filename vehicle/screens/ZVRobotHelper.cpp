/*
 * Makes a fresh image view per call for a tutorial step, keeping no state between calls.
 */
#include "vehicle/screens/ZVRobotHelper.h"

#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

std::shared_ptr<ZVRobotHelper> ZVRobotHelper::ZVRobotShareManager() { return zv::sharedInstance<ZVRobotHelper>(); }

std::shared_ptr<UIView> ZVRobotHelper::greenHandInstructionViewWithName(const std::string& name) {
  auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, 200, 200));
  view->setContentMode(UIViewContentMode::ScaleAspectFit);
  view->setBackgroundColor(UIColor::clearColor());
  // The picture is looked up by prefixed name: "ride" asks for newhand_ride. An empty name skips
  // the lookup.
  if (!name.empty()) view->setImage(UIImage::imageNamed("newhand_" + name));
  return view;
}
