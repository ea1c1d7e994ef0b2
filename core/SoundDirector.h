#pragma once
// Every sound of the game goes through here: sound names become files under
// "MP3/", and the player's music and effects switches decide what is heard.
// The switches live in the engine's settings store (unscrambled bools
// "gamemusic" and "gamesoundEffects"); this object keeps no sound state of its
// own. Game thread only.
#include <string>
#include <string_view>

#include "engine/base/Ref.h"

// The numbered built-in sounds; any other number has no sound.
enum gSound : int {
    gSoundNone = -1,
    gSoundButtonClick = 0,        // "button_click"
    gSoundBonusMachineStep = 1,   // "upgrades/bonus_machine_step"
};

class SoundDirector : public ve::Ref {
public:
    // The shared instance, made on first use, never destroyed.
    static SoundDirector* getInstance();

    // "MP3/" + name + ".mp3"; folders inside the name are kept.
    static std::string fullSoundPath(const std::string& name);
    // "" for a number without a sound.
    static std::string gSoundName(int sound);

    // Launch: runs preload() on the shared instance.
    static void preload_sounds();
    // First launch turns music and effects on (once, ever); then the built-in
    // sounds are decoded and both volumes applied.
    void preload();
    static void preloadSoundByPath(const std::string& name);

    // Plays the effect (pitch 1, pan 0, gain 1) when effects are on. Returns
    // the audio engine's effect id, or ve::AudioEngine::kInvalidEffectId when
    // nothing was played (effects off, no sound, missing file). A sound played
    // before plays again without touching the heap or the disk.
    static int playSound(std::string_view name, bool loop = false);
    static int playSound(gSound sound, bool loop = false);
    // Starts the tune when music is on; otherwise nothing.
    static void playBgMusic(const std::string& name, bool loop = true);
    static void playBgMusic(gSound sound, bool loop = true);
    // Keeps the tune's data loaded for the next play.
    static void stopBgMusic();
    static void stopSounds();

    static bool is_music_enabled();
    static bool is_sound_effects_enabled();
    // Both switches on.
    static bool is_sound_enabled();
    static bool is_music_playing();

    // Volume 1 when the switch is on, else 0. Muting does not stop a tune
    // already playing; switching back on makes it heard again.
    static void refresh_music();
    static void refresh_sound_effects();
    // Store the switch, then apply its volume.
    static void setBackgroundMusicOn(bool on);
    static void setSoundEffectsOn(bool on);
    static void setSound(bool on);

private:
    SoundDirector() = default;
    ~SoundDirector() override = default;
};
