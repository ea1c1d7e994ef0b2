#pragma once
// The switches the player can flip on the settings screen. Music and sound
// effects are the sound director's switches; every other type (vibration) is a
// scrambled bool "settings_%i". Game thread only.
#include <string>
#include <vector>

enum settings_type : int {
    SETTINGS_TYPE_SOUNDS = 1,
    SETTINGS_TYPE_MUSIC = 2,
    SETTINGS_TYPE_HAPTIC = 4,
};

class Settings {
public:
    // Shown in this order: music, effects, then vibration when the device has it.
    static std::vector<int> getItems();
    // "SOUNDS", "MUSIC", "HAPTIC"; "" for any other type.
    static std::string getName(int type);
    static bool getStateOn(int type);
    static void setStateOn(int type, bool on);
    // Turns the switch on the first time it is asked for a type, never again
    // (marker "settings_first_%i"), so a player's later "off" stays off.
    static void set_first_state_as_enabled(int type);
};
