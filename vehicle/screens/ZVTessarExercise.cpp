#include "vehicle/screens/ZVTessarExercise.h"

#include <algorithm>

#include "platform/foundation/NSThread.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {
constexpr int kDistanceRegister = 0xB7;
constexpr int kStatusRegister = 0xB2;
}  // namespace

ZVTessarExercise::ZVTessarExercise(NSTimeInterval readPause, std::atomic<int>* startSamples)
    : readPause_(readPause), startSamples_(startSamples), queue_(dispatch_queue_create("zv.tessar.exercise")) {}

void ZVTessarExercise::startTimer() {
  std::weak_ptr<ZVTessarExercise> weak = weak_from_this();
  dispatch_async(queue_, [weak] {
    auto me = weak.lock();
    if (!me || me->running_) return;
    me->running_ = true;
    me->schedule(++me->generation_, kInterval);
  });
}

void ZVTessarExercise::stopTimer(bool fresh) {
  std::weak_ptr<ZVTessarExercise> weak = weak_from_this();
  dispatch_async(queue_, [weak, fresh] {
    auto me = weak.lock();
    if (!me) return;
    me->running_ = false;
    ++me->generation_;
    if (fresh) {
      me->startOnce_ = true;
      me->startMileage_ = 0;
      me->currentMileage_ = 0;
    }
  });
}

void ZVTessarExercise::schedule(uint64_t generation, NSTimeInterval delay) {
  std::weak_ptr<ZVTessarExercise> weak = weak_from_this();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(delay)), queue_, [weak, generation] {
    auto me = weak.lock();
    if (!me || !me->running_ || me->generation_ != generation) return;
    const NSTimeInterval began = Clock::now();
    me->tessarExerciseMileage(kTarget);
    if (!me->running_ || me->generation_ != generation) return;  // the check passed and stopped it
    // A repeating timer: the next fire is one interval after this one began,
    // or at once when the check took longer.
    me->schedule(generation, std::max(0.0, kInterval - (Clock::now() - began)));
  });
}

void ZVTessarExercise::tessarExerciseMileage(int target) {
  ZVRobotAdaptor::robotSendReadCmd(kDistanceRegister, 4);
  NSThread::sleepForTimeInterval(readPause_);
  ZVRobotAdaptor::robotSendReadCmd(kStatusRegister, 2);
  NSThread::sleepForTimeInterval(readPause_);
  // The counter's 32 bits taken as signed, as the fields hold it.
  const auto reading = static_cast<int32_t>(ZVCmdMap.u32(kDistanceRegister));
  if (startOnce_) {
    startMileage_ = reading;
    currentMileage_ = reading;
    if (*startSamples_ >= 4) {
      startOnce_ = false;
      *startSamples_ = 0;
    }
    ++*startSamples_;
  } else {
    currentMileage_ = reading;
  }
  // Subtracted in unsigned arithmetic: no overflow across a wrap.
  const auto ridden = static_cast<int32_t>(static_cast<uint32_t>(currentMileage_.load()) -
                                           static_cast<uint32_t>(startMileage_.load()));
  const bool stepDone = ZVRobotAdaptor::isTeachStepOk();
  std::weak_ptr<ZVTessarExercise> weak = weak_from_this();
  if (ridden >= 1) {
    // The goal is the whole exercise: the count stops there and the bar is
    // full, also while the vehicle has yet to call the riding steady.
    const int32_t shown = std::min(ridden, target);
    const float progress = static_cast<float>(static_cast<double>(shown) / target);
    dispatch_async(dispatch_get_main_queue(), [weak, progress, shown] {
      auto me = weak.lock();
      if (me && me->onProgress) me->onProgress(progress, shown);
    });
  }
  if (ridden >= target && stepDone) {
    startOnce_ = true;
    running_ = false;
    ++generation_;
    dispatch_async(dispatch_get_main_queue(), [weak] {
      auto me = weak.lock();
      if (me && me->onComplete) me->onComplete();
    });
  }
}
