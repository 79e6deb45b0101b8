/*
 * Plays a rider's actions onto a simulated vehicle by setting bits in the main controller's status
 * word and telling the vehicle whether, and how fast, to ride. The actions share changed(), which
 * updates the feet bit, clears the teaching bit and schedules its return. Practice calls the same
 * actions in a loop, with lap() queueing its own next step on the main queue. The vehicle is held
 * weakly, so register updates do nothing once it is gone.
 */
#include "sim/vehicle/SimulatedRider.h"

#include "platform/foundation/Dispatch.h"

namespace zv::sim {

namespace {
constexpr int kStatus = 178;
constexpr int kTotalDistance = 41;
constexpr int kTotalMileage = 183;
}  // namespace

// The first changed() runs here and not in the constructor, because weak_from_this() yields
// nothing until a shared_ptr owns the rider.
std::shared_ptr<SimulatedRider> SimulatedRider::attach(const std::shared_ptr<SimulatedVehicle>& vehicle) {
  auto rider = std::make_shared<SimulatedRider>(vehicle);
  if (vehicle) vehicle->setRider(rider);
  rider->changed();
  return rider;
}

SimulatedRider::SimulatedRider(const std::shared_ptr<SimulatedVehicle>& vehicle) : vehicle_(vehicle) {
  if (vehicle) vehicle->setRiding(false);
}

void SimulatedRider::setBit(int bit, bool on) {
  auto vehicle = vehicle_.lock();
  if (!vehicle) return;
  auto& main = vehicle->mainBoard();
  const auto status = static_cast<uint16_t>(main.word(kStatus));
  main.setWord(kStatus, static_cast<int16_t>(on ? status | (1u << bit) : status & ~(1u << bit)));
}

// The generation number makes older timers harmless. With a delay of 1 s and actions at 0 s and
// 0.6 s, the timer firing at 1.0 s finds a newer generation and does nothing; the bit is set at
// 1.6 s.
void SimulatedRider::changed() {
  setBit(kFeetBit, on_);
  setBit(kTeachStepBit, false);
  const uint64_t generation = ++generation_;
  std::weak_ptr<SimulatedRider> weak = weak_from_this();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(steadyDelay_)), dispatch_get_main_queue(),
                 [weak, generation] {
                   auto rider = weak.lock();
                   if (rider && rider->generation_ == generation) rider->setBit(kTeachStepBit, true);
                 });
}

void SimulatedRider::standOn() {
  if (on_) return;
  on_ = true;
  changed();
}

void SimulatedRider::ride(int metresPerHour) {
  on_ = true;
  riding_ = true;
  if (auto vehicle = vehicle_.lock()) {
    vehicle->setCruiseSpeed(metresPerHour);
    vehicle->setRiding(true);
  }
  changed();
}

void SimulatedRider::stop() {
  if (!riding_) return;
  riding_ = false;
  if (auto vehicle = vehicle_.lock()) vehicle->setRiding(false);
  changed();
}

void SimulatedRider::stepOff() {
  if (!on_) return;
  riding_ = false;
  on_ = false;
  if (auto vehicle = vehicle_.lock()) vehicle->setRiding(false);
  changed();
}

void SimulatedRider::wobble() { changed(); }

void SimulatedRider::practise() {
  if (practising_) return;
  practising_ = true;
  lap(Lap::standOn, ++practiceRound_);
}

void SimulatedRider::stopPractising() {
  practising_ = false;
  ++practiceRound_;
}

// Both checks matter: after stopPractising() and a quick practise(), practising_ is true again,
// and only the old round number keeps the earlier chain from running beside the new one. A skipped
// lap starts over at standOn after kOffTime.
void SimulatedRider::lap(Lap now, uint64_t round) {
  auto vehicle = vehicle_.lock();
  if (!vehicle || !practising_ || round != practiceRound_) return;
  Lap next = Lap::standOn;
  NSTimeInterval wait = kOffTime;
  const bool locked = vehicle->mainBoard().word(kStatus) & 1;
  if (locked || vehicle->isInRemoteMode()) {
    // Nobody rides a locked vehicle or one under remote control.
    stepOff();
  } else {
    switch (now) {
      case Lap::standOn:
        standOn();
        next = Lap::ride;
        wait = kStandTime;
        break;
      case Lap::ride:
        ride(kPractiseSpeed);
        next = Lap::stop;
        wait = kRideTime;
        break;
      case Lap::stop:
        stop();
        next = Lap::stepOff;
        wait = kStopTime;
        break;
      case Lap::stepOff:
        stepOff();
        break;
    }
  }
  std::weak_ptr<SimulatedRider> weak = weak_from_this();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(wait)), dispatch_get_main_queue(), [weak, next, round] {
    if (auto rider = weak.lock()) rider->lap(next, round);
  });
}

void SimulatedRider::advanceDistance(uint32_t metres) {
  auto vehicle = vehicle_.lock();
  if (!vehicle) return;
  auto& main = vehicle->mainBoard();
  main.setU32(kTotalMileage, main.u32(kTotalMileage) + metres);
  main.setU32(kTotalDistance, main.u32(kTotalDistance) + metres);
}

}  // namespace zv::sim
