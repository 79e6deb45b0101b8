#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/Clock.h"
#include "sim/vehicle/SimulatedVehicle.h"

namespace zv::sim {

// A rider on a simulated vehicle of the self-balancing lines (Bexa, Tessar),
// as the beginner tutorials see one: the foot sensors, the vehicle's own
// judgement of the teaching step and the distance counter follow what the
// rider does.
//
// Status word 178: bit 6 (both feet on) while the rider stands on the
// vehicle; bit 7 (teaching step done) once the vehicle has been steady for
// steadyDelay() in what the rider does now: standing balanced, riding at an
// even speed, or standing empty after the rider stepped off. Every action
// and every wobble clears bit 7 and starts that wait again. Riding moves the
// vehicle's ride model (distance counters 183-184 and 41-42); the vehicle
// does not ride by itself while a rider is attached, and keeps its rider.
//
// practise() makes the rider go round a lap of its own on the clock, as a
// rider learning the vehicle does: stand on, ride off, stop, step off and
// wait, again and again. Every step of the beginner tutorials and exercises
// comes round within a lap. The rider stays off a vehicle that is locked or
// driven by remote control.
class SimulatedRider : public std::enable_shared_from_this<SimulatedRider> {
 public:
  static std::shared_ptr<SimulatedRider> attach(const std::shared_ptr<SimulatedVehicle>& vehicle);
  explicit SimulatedRider(const std::shared_ptr<SimulatedVehicle>& vehicle);

  static constexpr int kFeetBit = 6;
  static constexpr int kTeachStepBit = 7;

  void standOn();
  // Rides on at the speed (metres per hour); stands on first when needed.
  void ride(int metresPerHour = 5000);
  // Stops riding and stays on.
  void stop();
  // Stops and steps off.
  void stepOff();
  // Loses balance for a moment: the vehicle is unsteady again.
  void wobble();
  // Moves the distance counters on at once, as a roll of that many metres.
  void advanceDistance(uint32_t metres);

  // The lap: kStandTime on board, kRideTime riding at kPractiseSpeed,
  // kStopTime standing again, kOffTime off; a locked or remote-driven
  // vehicle is looked at again every kOffTime.
  void practise();
  void stopPractising();
  bool isPractising() const { return practising_; }
  static constexpr NSTimeInterval kStandTime = 4;
  static constexpr NSTimeInterval kRideTime = 8;
  static constexpr NSTimeInterval kStopTime = 2;
  static constexpr NSTimeInterval kOffTime = 6;
  static constexpr int kPractiseSpeed = 12000;

  bool isOn() const { return on_; }
  bool isRiding() const { return riding_; }
  NSTimeInterval steadyDelay() const { return steadyDelay_; }
  void setSteadyDelay(NSTimeInterval seconds) { steadyDelay_ = seconds; }

 private:
  void changed();
  void setBit(int bit, bool on);
  enum class Lap { standOn, ride, stop, stepOff };
  void lap(Lap now, uint64_t round);

  std::weak_ptr<SimulatedVehicle> vehicle_;
  bool on_ = false;
  bool riding_ = false;
  NSTimeInterval steadyDelay_ = 1.0;
  uint64_t generation_ = 0;
  bool practising_ = false;
  uint64_t practiceRound_ = 0;
};

}  // namespace zv::sim
