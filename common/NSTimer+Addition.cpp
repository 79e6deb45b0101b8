/*
 * Holds a timer back by moving its fire date to the distant future, and releases it by setting
 * that date to now or to interval seconds from now.
 */
#include "common/NSTimer+Addition.h"

#include "platform/foundation/NSTimer.h"

void NSTimerAddition::pauseTimer(const std::shared_ptr<NSTimer>& timer) {
  if (timer && timer->isValid()) timer->setFireDate(NSDate::distantFuture());
}

void NSTimerAddition::resumeTimer(const std::shared_ptr<NSTimer>& timer) {
  if (timer && timer->isValid()) timer->setFireDate(NSDate::date());
}

void NSTimerAddition::resumeTimerAfterTimeInterval(const std::shared_ptr<NSTimer>& timer, NSTimeInterval interval) {
  if (timer && timer->isValid()) timer->setFireDate(NSDate::dateWithTimeIntervalSinceNow(interval));
}
