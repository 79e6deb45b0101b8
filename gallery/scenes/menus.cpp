// The shared menus over a screen: sheet, alert and grid, light and dark.
#include <memory>
#include <string>
#include <vector>

#include "gallery/GalleryScene.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIImage.h"
#include "ui/YxActionView.h"
#include "vehicle/screens/ZVMainVC.h"

namespace zv::gallery::menus_scene {

using zv::gallery::Stage;

void menus(Stage& stage) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  stage.connectVehicle(0);
  stage.advance(0.5);
  // Row 0 is the marked one, and no handler is passed: the menus are shown for their looks and
  // then dismissed without a choice.
  YxActionView::showSheetWithTitle(NSLocalizedString("s_mil_km"), {NSLocalizedString("km"), NSLocalizedString("miles")},
                                   0, nullptr);
  stage.advance(0.4);
  stage.shot("sheet", "The sheet menu over the dashboard, the chosen row marked");
  // The menus share one view, so each is dismissed before the next is shown.
  YxActionView::sharedActionView()->ZVDismissAlertView();
  YxActionView::showAlertWithTitle(NSLocalizedString("s_remoteControl"), NSLocalizedString("s_remote_stillOn"),
                                   NSLocalizedString("Cancel"), NSLocalizedString("Sure"), nullptr);
  stage.advance(0.4);
  stage.shot("alert", "The alert menu with two buttons");
  YxActionView::sharedActionView()->ZVDismissAlertView();
  std::vector<std::shared_ptr<UIImage>> icons;
  // Icons and titles are matched by position: 22 goes with the first title, 10 with the fifth.
  // Adding or moving an item means changing both lists alike.
  for (int platform : {22, 23, 24, 1, 10}) icons.push_back(UIImage::imageNamed("share_platform_" + std::to_string(platform)));
  YxActionView::showGridMenuWithTitle(NSLocalizedString("s_share"),
                                     {NSLocalizedString("l_login_wechat"), NSLocalizedString("s_share_moments"),
                                      NSLocalizedString("s_share_favourites"), NSLocalizedString("s_share_weibo"),
                                      NSLocalizedString("l_login_facebook")},
                                     icons, nullptr);
  stage.advance(0.4);
  stage.shot("grid", "The grid menu: five items and cancel");
  YxActionView::sharedActionView()->ZVDismissAlertView();
  // The style is set on the shared view before the sheet is shown, because the call that shows it
  // takes no style.
  YxActionView::sharedActionView()->setStyle(1);
  YxActionView::showSheetWithTitle(NSLocalizedString("s_mil_km"), {NSLocalizedString("km"), NSLocalizedString("miles")},
                                   1, nullptr);
  stage.advance(0.4);
  stage.shot("sheet-dark", "The dark sheet menu");
  YxActionView::sharedActionView()->ZVDismissAlertView();
  // The shared view outlives this scene, so the light style is put back; otherwise later menus,
  // such as those of the Chinese run, would start out dark.
  YxActionView::sharedActionView()->setStyle(0);
}

// Both entries run the same function, and the language alone makes the difference: the texts are
// looked up by key when the scene runs.
const bool added = zv::gallery::addScenes({
    {.area = "Menus", .name = "menus", .caption = "The shared menus", .run = menus},
    {.area = "Menus", .name = "menus-zh", .caption = "The shared menus in Chinese", .language = "zh-Hans", .run = menus},
});

}  // namespace zv::gallery::menus_scene
