/*
 * Checks that played system sounds are listed in call order, vibration as 4095, and that a test
 * starts with an empty list.
 */
#include <gtest/gtest.h>

#include "platform/media/AudioToolbox.h"

TEST(AudioToolbox, PlayedSoundsAreRecordedInOrder) {
  EXPECT_TRUE(zv::playedSystemSounds().empty());
  AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
  AudioServicesPlaySystemSound(1007);
  EXPECT_EQ(zv::playedSystemSounds(), (std::vector<SystemSoundID>{4095, 1007}));
}

TEST(AudioToolbox, EachTestCaseStartsWithNothingPlayed) {
  EXPECT_TRUE(zv::playedSystemSounds().empty());
}
