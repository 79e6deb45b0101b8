// The medal wall of the signed-in sample rider, from the profile the stand-in
// server keeps: earned medals in colour, the others grey, and a tap on each.
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "api/ZVHttpRequest.h"
#include "gallery/GalleryScene.h"
#include "platform/uikit/controls/NSIndexPath.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITableView.h"
#include "vehicle/screens/ZVMedalTableViewCell.h"
#include "vehicle/screens/ZVMedalVC.h"

namespace zv::gallery::medals_scene {

using zv::gallery::Stage;

// The profile's data, as the user centre hands it to the wall.
nlohmann::json profile(Stage& stage) {
  ZVHttpRequest request;
  nlohmann::json data;
  bool done = false;
  request.getUserInfoWithSuccess(
      [&](const nlohmann::json& reply) {
        if (reply.is_object() && reply.contains("data")) data = reply["data"];
        done = true;
      },
      [&](const NSError&) { done = true; });
  if (!stage.waitFor([&] { return done; }, 30) || !data.is_object()) throw std::runtime_error("no profile");
  return data;
}

std::shared_ptr<UIImageView> rowMedal(const std::shared_ptr<ZVMedalVC>& wall, int64_t row, bool left) {
  auto cell = std::dynamic_pointer_cast<ZVMedalTableViewCell>(
      wall->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
  if (!cell) throw std::runtime_error("no medal row");
  return left ? cell->imageViewLeft() : cell->imageViewRight();
}

void closeAlerts(Stage& stage) {
  for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
  stage.advance(0.5);
}

void medals(Stage& stage) {
  // The app has told the server its version today: the sample rider's one
  // report of it stays for the search screen's own scene.
  stage.signIn();
  stage.finishGuide();
  closeAlerts(stage);  // the start's own notices
  auto wall = ZVMedalVC::initWithDic(profile(stage));
  stage.push(wall);
  stage.advance(0.5);
  stage.shot("wall", "Four of eight medals earned: in colour, the others grey");
  stage.tap(rowMedal(wall, ZVMedalVC::kRows - 1, false));
  stage.advance(0.4);
  stage.shot("earned", "An earned medal turns and tells what it is for");
  closeAlerts(stage);
  stage.tap(rowMedal(wall, 0, true));
  stage.advance(0.4);
  stage.shot("not-earned", "A medal not yet earned tells what it takes");
  closeAlerts(stage);
}

void noDetails(Stage& stage) {
  stage.finishGuide();
  // A profile whose medal list came short and partly broken.
  auto wall = ZVMedalVC::initWithDic({{"medals", nlohmann::json::array({{{"title", "100 km"}}, 5})},
                                      {"my_medal_count", "1"}});
  stage.push(wall);
  stage.advance(0.5);
  stage.tap(rowMedal(wall, 1, true));
  stage.advance(0.4);
  stage.shot("no-details", "A medal the list says nothing about");
  closeAlerts(stage);
}

const bool added = zv::gallery::addScenes({
    {.area = "Medal wall", .name = "medals", .caption = "The rider's medals from the profile", .run = medals},
    {.area = "Medal wall", .name = "medals-short", .caption = "A short medal list", .run = noDetails},
});

}  // namespace zv::gallery::medals_scene
