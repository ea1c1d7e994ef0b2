/*
 * Routes each of the player's switches to the place that keeps it: SoundDirector for music and
 * effects, which also applies the volume, and for other types a scrambled bool under a key made
 * from the type's number.
 */
#include "core/Settings.h"

#include "core/SPUserDefault.h"
#include "core/SoundDirector.h"
#include "platform/PlatformManager.h"

namespace {

std::string stateKey(int type) { return SPUserDefault::numberedKey("settings_%i", type); }
std::string firstKey(int type) { return SPUserDefault::numberedKey("settings_first_%i", type); }

SPUserDefault* store() { return SPUserDefault::getInstance(); }

} // namespace

std::vector<int> Settings::getItems() {
    std::vector<int> items = {SETTINGS_TYPE_MUSIC, SETTINGS_TYPE_SOUNDS};
    if (PlatformManager::haptic_available()) items.push_back(SETTINGS_TYPE_HAPTIC);
    return items;
}

std::string Settings::getName(int type) {
    switch (type) {
    case SETTINGS_TYPE_SOUNDS: return "SOUNDS";
    case SETTINGS_TYPE_MUSIC: return "MUSIC";
    case SETTINGS_TYPE_HAPTIC: return "HAPTIC";
    default: return "";
    }
}

bool Settings::getStateOn(int type) {
    switch (type) {
    case SETTINGS_TYPE_MUSIC: return SoundDirector::is_music_enabled();
    case SETTINGS_TYPE_SOUNDS: return SoundDirector::is_sound_effects_enabled();
    // An absent key gives false, and SPUserDefault writes that false back on the same read; type 4
    // reads "settings_4".
    default: return store()->getBoolForKey(stateKey(type), false);
    }
}

void Settings::setStateOn(int type, bool on) {
    switch (type) {
    case SETTINGS_TYPE_MUSIC: SoundDirector::setBackgroundMusicOn(on); break;
    case SETTINGS_TYPE_SOUNDS: SoundDirector::setSoundEffectsOn(on); break;
    default: store()->setBoolForKey(stateKey(type), on); break;
    }
}

void Settings::set_first_state_as_enabled(int type) {
    // The marker has its own key, apart from the switch, so an "off" is not taken for a first
    // launch.
    if (store()->getBoolForKey(firstKey(type), false)) return;
    store()->setBoolForKey(firstKey(type), true);
    setStateOn(type, true);
}
