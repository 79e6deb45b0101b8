#pragma once

#include <memory>
#include <string>

class UIView;

// Support of the beginner tutorial: builds its instruction views.
class ZVRobotHelper {
 public:
  static std::shared_ptr<ZVRobotHelper> ZVRobotShareManager();

  // The instruction view of a step by name ("stand_on", "balance", "ride",
  // "step_off", "done"): the step's drawing ("newhand_<name>") on a 200 x 200
  // view. An unknown name gives the view without a drawing.
  static std::shared_ptr<UIView> greenHandInstructionViewWithName(const std::string& name);
};
