#pragma once

#include <cstdint>
#include <vector>

// AudioToolbox's system sounds, as far as the app uses them: the vibration.
using SystemSoundID = uint32_t;
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;

// Plays a system sound. There is no speaker or motor here: the sound is
// recorded so that tests can see it was played.
void AudioServicesPlaySystemSound(SystemSoundID inSystemSoundID);

namespace zv {
// The sounds played since the process (or test case) started, oldest first.
std::vector<SystemSoundID> playedSystemSounds();
}  // namespace zv
