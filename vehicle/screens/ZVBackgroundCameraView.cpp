#include "vehicle/screens/ZVBackgroundCameraView.h"

ZVBackgroundCameraView::ZVBackgroundCameraView(CGRect frame, unsigned position) : UIView(frame) { (void)position; }
ZVBackgroundCameraView::ZVBackgroundCameraView(CGRect frame, unsigned position, bool blur)
    : ZVBackgroundCameraView(frame, position) {
  (void)blur;
}
