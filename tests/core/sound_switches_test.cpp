// Sound through the player's switches: first launch, switches kept across
// restarts, what is played or not (read back from the audio engine), and the
// settings switches with their stores.
#include "app/app_testing.h"
#include "core/SPUserDefault.h"
#include "core/Settings.h"
#include "core/SoundDirector.h"

namespace {

using SoundSwitches = app_test::GameTest;
using ve::AudioEngine;

AudioEngine* audio() { return AudioEngine::getInstance(); }
ve::UserDefault* plainStore() { return ve::UserDefault::getInstance(); }

TEST_F(SoundSwitches, TheFirstLaunchTurnsMusicAndEffectsOn) {
    // A fresh profile has no switches stored yet, so sound counts as off until preload_sounds()
    // has run its first-launch step.
    EXPECT_FALSE(SoundDirector::is_sound_enabled());
    SoundDirector::preload_sounds();
    EXPECT_TRUE(SoundDirector::is_music_enabled());
    EXPECT_TRUE(SoundDirector::is_sound_effects_enabled());
    // Kept unscrambled in the engine's store.
    EXPECT_TRUE(plainStore()->getBoolForKey("gamemusic"));
    EXPECT_TRUE(plainStore()->getBoolForKey("gamesoundEffects"));
    // The mark that the first launch has happened. It is stored beside the two switches, and a
    // later preload_sounds() leaves them as the player set them.
    EXPECT_TRUE(plainStore()->getBoolForKey("sound_first_launch"));
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 1.0f);
}

TEST_F(SoundSwitches, APlayersOffSurvivesARestart) {
    SoundDirector::preload_sounds();
    SoundDirector::setBackgroundMusicOn(false);
    restart();
    // The volumes are set from the stored switches here: music comes back at 0 and effects at 1,
    // without another call to a setter.
    SoundDirector::preload_sounds();
    EXPECT_FALSE(SoundDirector::is_music_enabled());
    EXPECT_TRUE(SoundDirector::is_sound_effects_enabled());
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 1.0f);

    // The second switch goes off only now, after the first restart, so each switch is seen to
    // survive without the other changing with it.
    SoundDirector::setSoundEffectsOn(false);
    restart();
    SoundDirector::preload_sounds();
    EXPECT_FALSE(SoundDirector::is_sound_effects_enabled());
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.0f);
}

TEST_F(SoundSwitches, EffectsPlayOnlyWhileTheirSwitchIsOn) {
    SoundDirector::preload_sounds();
    // Looped, so that the effect is still there when its state is read; a short one played once
    // could have ended by then.
    int looped = SoundDirector::playSound("ev_coin", true);
    ASSERT_NE(looped, AudioEngine::kInvalidEffectId);
    EXPECT_EQ(audio()->getEffectState(looped), AudioEngine::EffectState::Playing);

    SoundDirector::setSoundEffectsOn(false);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.0f);
    // A refused sound gives the invalid id, whether it is asked for by name or by number.
    EXPECT_EQ(SoundDirector::playSound("ev_coin", true), AudioEngine::kInvalidEffectId);
    EXPECT_EQ(SoundDirector::playSound(gSoundButtonClick, true), AudioEngine::kInvalidEffectId);

    SoundDirector::setSoundEffectsOn(true);
    int again = SoundDirector::playSound(gSoundButtonClick, true);
    EXPECT_NE(again, AudioEngine::kInvalidEffectId);
    EXPECT_EQ(audio()->getEffectState(again), AudioEngine::EffectState::Playing);
    // Stops every effect started so far, including the one begun before the switch went off and on
    // again.
    SoundDirector::stopSounds();
    EXPECT_EQ(audio()->getEffectState(looped), AudioEngine::EffectState::Stopped);
    EXPECT_EQ(audio()->getEffectState(again), AudioEngine::EffectState::Stopped);
}

TEST_F(SoundSwitches, MusicStartsOnlyWhileItsSwitchIsOnAndMutingKeepsItPlaying) {
    SoundDirector::preload_sounds();
    SoundDirector::setBackgroundMusicOn(false);
    // Starting is what the switch blocks: with music off the call leaves nothing playing.
    SoundDirector::playBgMusic("bg_1", true);
    EXPECT_FALSE(SoundDirector::is_music_playing());

    SoundDirector::setBackgroundMusicOn(true);
    SoundDirector::playBgMusic("bg_1", true);
    EXPECT_TRUE(SoundDirector::is_music_playing());
    // Once a track runs, the switch only moves its volume between 0 and 1. The track goes on
    // silently, so turning music on again makes it heard without another playBgMusic(); ending it
    // takes stopBgMusic().
    SoundDirector::setBackgroundMusicOn(false);
    EXPECT_TRUE(SoundDirector::is_music_playing());
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 0.0f);
    SoundDirector::setBackgroundMusicOn(true);
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 1.0f);
    SoundDirector::stopBgMusic();
    EXPECT_FALSE(SoundDirector::is_music_playing());
}

// A path is "MP3/", the name with its folders, then ".mp3". Numbers 0 and 1 have names; one past
// them and a negative one give an empty name instead of reading outside the list.
TEST_F(SoundSwitches, SoundNamesAndNumbers) {
    EXPECT_EQ(SoundDirector::fullSoundPath("ev_coin"), "MP3/ev_coin.mp3");
    EXPECT_EQ(SoundDirector::fullSoundPath("voices/ev_door_open"), "MP3/voices/ev_door_open.mp3");
    EXPECT_EQ(SoundDirector::gSoundName(0), "button_click");
    EXPECT_EQ(SoundDirector::gSoundName(1), "upgrades/bonus_machine_step");
    EXPECT_EQ(SoundDirector::gSoundName(2), "");
    EXPECT_EQ(SoundDirector::gSoundName(-1), "");
    // Effects must be on here. Otherwise the invalid ids below would come from the switch and say
    // nothing about numbers without a sound.
    SoundDirector::preload_sounds();
    // Capturing starts after the preload, so only lines logged by the two playSound() calls count.
    velvo_test::LogCapture log;
    EXPECT_EQ(SoundDirector::playSound(gSoundNone), AudioEngine::kInvalidEffectId);
    EXPECT_EQ(SoundDirector::playSound(gSound(2)), AudioEngine::kInvalidEffectId);
    EXPECT_TRUE(log.lines.empty()) << "a number without a sound must not look for a file: " << log.all();
}

TEST_F(SoundSwitches, SettingsSwitchesReachTheirStores) {
    SoundDirector::preload_sounds();
    // The items are listed in display order, music (2) before sounds (1). Number 4 has a name and
    // a state of its own although it is not listed here.
    EXPECT_EQ(Settings::getItems(), (std::vector<int>{2, 1}));  // no haptics on this platform
    EXPECT_EQ(Settings::getName(1), "SOUNDS");
    EXPECT_EQ(Settings::getName(2), "MUSIC");
    EXPECT_EQ(Settings::getName(4), "HAPTIC");
    EXPECT_EQ(Settings::getName(3), "");

    Settings::setStateOn(2, false);
    // Each default is the opposite of the value expected, so a key that was not stored fails the
    // check: the music switch must be found as false, the effects switch as true.
    EXPECT_FALSE(plainStore()->getBoolForKey("gamemusic", true));
    EXPECT_TRUE(plainStore()->getBoolForKey("gamesoundEffects", false));
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 0.0f);
    Settings::setStateOn(1, false);
    EXPECT_FALSE(Settings::getStateOn(1));
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.0f);

    // Vibration lives in the scrambled store only.
    Settings::setStateOn(4, true);
    EXPECT_TRUE(Settings::getStateOn(4));
    EXPECT_TRUE(SPUserDefault::getInstance()->getBoolForKey("settings_4", false));
    EXPECT_FALSE(plainStore()->hasKey("settings_4"));
    // Music was turned off above and must still be off after the vibration switch went on.
    EXPECT_FALSE(Settings::getStateOn(2));
}

TEST_F(SoundSwitches, VibrationStartsOnOnceAndAPlayersOffStaysOff) {
    EXPECT_FALSE(Settings::getStateOn(4));
    Settings::set_first_state_as_enabled(4);
    EXPECT_TRUE(Settings::getStateOn(4));
    // This mark, not the switch itself, decides whether the first-time default is still to be
    // given. That is why an off set by the player is not taken for a switch nobody has touched.
    EXPECT_TRUE(SPUserDefault::getInstance()->getBoolForKey("settings_first_4", false));
    Settings::setStateOn(4, false);
    Settings::set_first_state_as_enabled(4);
    EXPECT_FALSE(Settings::getStateOn(4));
    // The mark is stored as well, so a call in the next run leaves the switch off too.
    restart();
    Settings::set_first_state_as_enabled(4);
    EXPECT_FALSE(Settings::getStateOn(4));
}

} // namespace
