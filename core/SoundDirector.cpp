#include "core/SoundDirector.h"

#include <array>

#include "engine/audio/AudioEngine.h"
#include "engine/platform/UserDefault.h"

namespace {

constexpr const char* kMusicKey = "gamemusic";
constexpr const char* kEffectsKey = "gamesoundEffects";
constexpr const char* kFirstLaunchKey = "sound_first_launch";

// Indexed by gSound.
constexpr std::array<const char*, 2> kBuiltInSounds = {"button_click", "upgrades/bonus_machine_step"};
// The numbers preload() looks through; only the table above names sounds.
constexpr int kBuiltInSoundRange = 500;

ve::AudioEngine* audio() { return ve::AudioEngine::getInstance(); }
ve::UserDefault* store() { return ve::UserDefault::getInstance(); }

} // namespace

SoundDirector* SoundDirector::getInstance() {
    static SoundDirector* instance = new SoundDirector();
    return instance;
}

std::string SoundDirector::fullSoundPath(const std::string& name) { return "MP3/" + name + ".mp3"; }

std::string SoundDirector::gSoundName(int sound) {
    if (sound < 0 || sound >= int(kBuiltInSounds.size())) return "";
    return kBuiltInSounds[std::size_t(sound)];
}

void SoundDirector::preload_sounds() { getInstance()->preload(); }

void SoundDirector::preload() {
    if (!store()->getBoolForKey(kFirstLaunchKey, false)) {
        setSound(true);
        store()->setBoolForKey(kFirstLaunchKey, true);
    }
    for (int n = 0; n < kBuiltInSoundRange; ++n) {
        std::string name = gSoundName(n);
        if (!name.empty()) preloadSoundByPath(name);
    }
    refresh_sound_effects();
    refresh_music();
}

void SoundDirector::preloadSoundByPath(const std::string& name) { audio()->preloadEffect(fullSoundPath(name)); }

int SoundDirector::playSound(const std::string& name, bool loop) {
    if (name.empty() || !is_sound_effects_enabled()) return ve::AudioEngine::kInvalidEffectId;
    return audio()->playEffect(fullSoundPath(name), loop, 1.0f, 0.0f, 1.0f);
}

int SoundDirector::playSound(gSound sound, bool loop) {
    if (sound == gSoundNone) return ve::AudioEngine::kInvalidEffectId;
    return playSound(gSoundName(sound), loop);
}

void SoundDirector::playBgMusic(const std::string& name, bool loop) {
    if (name.empty() || !is_music_enabled()) return;
    audio()->playBackgroundMusic(fullSoundPath(name), loop);
}

void SoundDirector::playBgMusic(gSound sound, bool loop) {
    if (sound == gSoundNone) return;
    playBgMusic(gSoundName(sound), loop);
}

void SoundDirector::stopBgMusic() { audio()->stopBackgroundMusic(false); }
void SoundDirector::stopSounds() { audio()->stopAllEffects(); }

bool SoundDirector::is_music_enabled() { return store()->getBoolForKey(kMusicKey, false); }
bool SoundDirector::is_sound_effects_enabled() { return store()->getBoolForKey(kEffectsKey, false); }
bool SoundDirector::is_sound_enabled() { return is_music_enabled() && is_sound_effects_enabled(); }
bool SoundDirector::is_music_playing() { return audio()->isBackgroundMusicPlaying(); }

void SoundDirector::refresh_music() { audio()->setBackgroundMusicVolume(is_music_enabled() ? 1.0f : 0.0f); }
void SoundDirector::refresh_sound_effects() { audio()->setEffectsVolume(is_sound_effects_enabled() ? 1.0f : 0.0f); }

void SoundDirector::setBackgroundMusicOn(bool on) {
    store()->setBoolForKey(kMusicKey, on);
    refresh_music();
}

void SoundDirector::setSoundEffectsOn(bool on) {
    store()->setBoolForKey(kEffectsKey, on);
    refresh_sound_effects();
}

void SoundDirector::setSound(bool on) {
    setBackgroundMusicOn(on);
    setSoundEffectsOn(on);
}
