// Tutorials and riding instructions, with a simulated vehicle connected and a
// simulated rider on it.
#include "gallery/GalleryScene.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "sim/vehicle/SimulatedRider.h"
#include "vehicle/screens/ZVDrivingInstructionVC.h"
#include "vehicle/screens/ZVExerciseTessarVC.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/screens/ZVNewHandVC.h"

namespace zv::gallery::tutorials_scene {

using zv::gallery::Stage;

// The dashboard as the stack's root, a vehicle of the line connected.
Stage::Vehicle onDashboard(Stage& stage, int line) {
  // Returns the vehicle together with its rider. Scenes in which nobody rides ignore the result;
  // the others need it to move the rider.
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  return stage.connectVehicle(line);
}

void newHand(Stage& stage) {
  auto v = onDashboard(stage, 2);
  auto screen = std::make_shared<ZVNewHandVC>();
  stage.push(screen);
  stage.advance(1);
  stage.shot("step-1-waiting", "Step 1: waiting for the rider to stand on");
  v.rider->standOn();
  stage.advance(4);
  stage.shot("step-1-passed", "Step 1 passed: Next comes up");
  // Taps Next and waits for the change of step. Next comes up only when a step is passed, so each
  // call has to follow the rider's action and enough time for the vehicle to report it.
  auto next = [&] {
    stage.tap(screen->nextBtn());
    stage.advance(1.2);
  };
  next();
  stage.advance(1.5);
  stage.shot("step-2-balance", "Step 2: balancing, left and right rings");
  // With the waits before it, step 2 has run for 6.7 s (1.2 + 1.5 + 4) when Next is tapped.
  stage.advance(4);
  next();
  // 3600 metres an hour is 1 m/s, so the shot after 8 s shows at most 8 m, with the distance still
  // filling. The further 15 s bring it to at most 23 m, which has to be enough to pass the step.
  v.rider->ride(3600);
  stage.advance(8);
  stage.shot("step-3-riding", "Step 3: riding, the distance filling up");
  stage.advance(15);
  next();
  // No advance comes between stepping off and the shot, so the picture is of the step itself; the
  // 4 s after it let the step pass.
  v.rider->stepOff();
  stage.shot("step-4-step-off", "Step 4: stepping off");
  stage.advance(4);
  next();
  stage.advance(0.6);
  stage.shot("step-5-done", "Step 5: done, Finish");
}

void tessar(Stage& stage) {
  onDashboard(stage, 3);
  auto screen = std::make_shared<ZVNewHandTessarVC>();
  stage.push(screen);
  stage.advance(0.5);
  stage.shot("video-1", "The first video step");
  stage.tap(screen->nextButton());
  stage.advance(0.5);
  stage.shot("video-2", "The next video step");
  // Together with the tap above this makes four taps, from the first step to the fifth, the
  // exercise. No pictures are taken between them, so 0.2 s each is enough.
  for (int i = 0; i < 3; ++i) {
    stage.tap(screen->nextButton());
    stage.advance(0.2);
  }
  stage.advance(0.5);
  stage.shot("exercise-step", "The last step: the exercise");
}

void exercise(Stage& stage) {
  auto v = onDashboard(stage, 3);
  auto screen = std::make_shared<ZVExerciseTessarVC>();
  stage.push(screen);
  v.rider->standOn();
  stage.advance(1.1);
  // Adds the distance directly, without a ride over time, so the count stands at exactly two
  // metres when the picture is taken.
  v.rider->advanceDistance(2);
  stage.advance(1.5);
  stage.shot("two-metres", "Two metres of five");
  // Well past the goal on a wobble: the count holds at five metres until
  // the vehicle calls the riding steady.
  v.rider->wobble();
  // Brings the total to 2 + 6 = 8 m, past the goal of five. The wobble has to start before this,
  // or the exercise could complete at once and the held count would never show.
  v.rider->advanceDistance(6);
  stage.advance(0.9);  // the count's report and the bar's 0.3 s fill, before the vehicle calls it steady
  stage.shot("at-goal", "Past the goal, not yet steady: held at five metres, the bar full");
  // Two seconds after the jump (0.9 + 1.1) the vehicle has called the riding steady, and the tip
  // comes up.
  stage.advance(1.1);
  stage.shot("done", "Five metres: the completion tip");
}

void instructions(Stage& stage) {
  onDashboard(stage, 2);
  auto screen = std::make_shared<ZVDrivingInstructionVC>();
  // Set before the push, so the value is there when the page loads its view.
  screen->setIsSecond(false);
  stage.push(screen);
  // Just past the page's own interval, so the reminder is up whatever that constant is set to.
  stage.advance(ZVDrivingInstructionVC::kTipInterval + 0.1);
  stage.shot("page-1", "The first page, with the swipe reminder");
  auto pages = screen->contentScrollView();
  // Converted once, as paging sideways changes neither the width nor the middle height used below.
  // The drags take x from the width alone, which is right while the pages start at the window's
  // left edge.
  const CGRect r = pages->convertRectToView(pages->bounds(), stage.window());
  // Three drags lead from page 1 to page 4. Each goes 240 points to the left, from 355 to 115 on a
  // width of 375, and the second after it lets the page come to rest.
  for (int page = 1; page < 4; ++page) {
    stage.drag({r.size.width - 20, CGRectGetMidY(r)}, {r.size.width - 260, CGRectGetMidY(r)}, 0.2);
    stage.advance(1);
  }
  stage.shot("page-last", "The last page, with Done");
}

// A line without a tutorial: the last page's button leads back to the dashboard.
void instructionsKeld(Stage& stage) {
  onDashboard(stage, 0);
  auto screen = std::make_shared<ZVDrivingInstructionVC>();
  stage.push(screen);
  stage.advance(0.5);
  auto pages = screen->contentScrollView();
  const CGRect r = pages->convertRectToView(pages->bounds(), stage.window());
  for (int page = 1; page < 4; ++page) {
    stage.drag({r.size.width - 20, CGRectGetMidY(r)}, {r.size.width - 260, CGRectGetMidY(r)}, 0.2);
    stage.advance(1);
  }
  stage.shot("page-last", "The Keld's last page, with Got it");
  // Works only from the last page, so all three drags have to have turned a page.
  stage.tap(screen->doneButton());
  stage.advance(1);
  stage.shot("done", "Got it: back on the dashboard");
}

const bool added = zv::gallery::addScenes({
    {.area = "Tutorials", .name = "newhand", .caption = "The Bexa first ride, step by step", .run = newHand},
    {.area = "Tutorials", .name = "tessar", .caption = "The Tessar tutorial: videos, then the exercise", .run = tessar},
    {.area = "Tutorials", .name = "exercise", .caption = "The Tessar exercise on its own", .run = exercise},
    {.area = "Tutorials", .name = "instructions", .caption = "Riding instructions before the first ride", .run = instructions},
    {.area = "Tutorials", .name = "instructions-keld", .caption = "The Keld's riding instructions, to their end",
     .run = instructionsKeld},
});

}  // namespace zv::gallery::tutorials_scene
