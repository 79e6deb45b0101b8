#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UIScrollView.h"

class NSTimer;
class UIButton;
class UILabel;
class UIPageControl;
class ZVUIAlertView;

// The riding instructions of the connected vehicle: pictures a page each,
// swiped through, with a tip line under them. Moving on from the last page
// (swiping past it, or its button) ends the instructions: the first showing
// leads into the beginner tutorial of the line; the second showing (the
// vehicle's guide prompt), and the first on a line without a tutorial, tell
// the vehicle they were read and return to the dashboard.
class ZVDrivingInstructionVC : public ZVSecondLevelBaseVC, public UIScrollViewDelegate {
 public:
  ~ZVDrivingInstructionVC() override;

  // The tip line reminds the rider to swipe after this long on one page.
  static constexpr NSTimeInterval kTipInterval = 3.0;
  // How far past the last page a swipe must pull to move on.
  static constexpr double kMoveOnPull = 60;

  // Lets the vehicle facade's guide prompt open this screen (second showing).
  static void registerGuideScreen();

  bool isSecond() const { return isSecond_; }
  void setIsSecond(bool second) { isSecond_ = second; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void changePage(UIPageControl* control);
  // A tip-timer tick.
  void action();
  void scrollViewDidScroll(UIScrollView* scrollView) override;
  void scrollViewDidEndDragging(UIScrollView* scrollView, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;

  // The endings (main queue).
  void endIntoTutorial();
  void endBackToDashboard();
  // Whether the connected line has a beginner tutorial (Bexa, Tessar).
  static bool hasTutorial();

  std::shared_ptr<UIScrollView> contentScrollView() const { return contentScrollView_; }
  std::shared_ptr<UIPageControl> pageControl() const { return pageControl_; }
  const std::vector<std::string>& imageArray() const { return imageArray_; }
  std::shared_ptr<NSTimer> tipTimer() const { return tipTimer_; }
  std::shared_ptr<UILabel> tipLabel() const { return tipLabel_; }
  std::shared_ptr<UIButton> doneButton() const { return doneButton_; }
  int64_t currentPage() const { return count_; }

 private:
  void showTip();
  void moveOn();
  void startTipTimer();
  void stopTipTimer();

  bool isSecond_ = false;
  std::shared_ptr<UIScrollView> contentScrollView_;
  std::shared_ptr<UIPageControl> pageControl_;
  std::vector<std::string> imageArray_;
  std::shared_ptr<NSTimer> tipTimer_;
  std::shared_ptr<UILabel> tipLabel_;
  std::shared_ptr<UIButton> doneButton_;
  // count: the page on screen; KCount: tip-timer ticks spent on it; posion:
  // where the last drag began; leftOrRight: it went forward.
  int64_t count_ = 0;
  int64_t KCount = 0;
  float posion = 0;
  bool leftOrRight = false;
  // Whether the swipe reminder has been shown on each page.
  std::array<bool, 7> isShows{};
  bool ended_ = false;
};
