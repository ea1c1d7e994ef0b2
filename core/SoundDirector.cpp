#include "core/SoundDirector.h"

#include <array>
#include <deque>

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

// The switches' keys as the store takes them, made once: asked on every
// sound, they would otherwise be built (and one of them allocated) each time.
const std::string& musicKey() {
    static const std::string key(kMusicKey);
    return key;
}
const std::string& effectsKey() {
    static const std::string key(kEffectsKey);
    return key;
}

// Sound names → resource paths, filled as sounds are first played, so a play
// builds no text. Names are few (a few dozen), so a search beats a hash; a
// deque keeps each path where it is while names are added. Game thread only,
// like the rest of this object.
const std::string& resourcePathOf(std::string_view name) {
    struct Known {
        std::string name, path;
    };
    static std::deque<Known> known;
    for (const Known& k : known)
        if (k.name == name) return k.path;
    std::string owned(name);
    std::string path = SoundDirector::fullSoundPath(owned);
    return known.emplace_back(Known{std::move(owned), std::move(path)}).path;
}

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

// Also the moment the sound's path is first built and looked up, so that its
// first play in a run costs nothing more than the later ones.
void SoundDirector::preloadSoundByPath(const std::string& name) { audio()->preloadEffect(resourcePathOf(name)); }

int SoundDirector::playSound(std::string_view name, bool loop) {
    if (name.empty() || !is_sound_effects_enabled()) return ve::AudioEngine::kInvalidEffectId;
    return audio()->playEffect(resourcePathOf(name), loop, 1.0f, 0.0f, 1.0f);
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

bool SoundDirector::is_music_enabled() { return store()->getBoolForKey(musicKey(), false); }
bool SoundDirector::is_sound_effects_enabled() { return store()->getBoolForKey(effectsKey(), false); }
bool SoundDirector::is_sound_enabled() { return is_music_enabled() && is_sound_effects_enabled(); }
bool SoundDirector::is_music_playing() { return audio()->isBackgroundMusicPlaying(); }

void SoundDirector::refresh_music() { audio()->setBackgroundMusicVolume(is_music_enabled() ? 1.0f : 0.0f); }
void SoundDirector::refresh_sound_effects() { audio()->setEffectsVolume(is_sound_effects_enabled() ? 1.0f : 0.0f); }

void SoundDirector::setBackgroundMusicOn(bool on) {
    store()->setBoolForKey(musicKey(), on);
    refresh_music();
}

void SoundDirector::setSoundEffectsOn(bool on) {
    store()->setBoolForKey(effectsKey(), on);
    refresh_sound_effects();
}

void SoundDirector::setSound(bool on) {
    setBackgroundMusicOn(on);
    setSoundEffectsOn(on);
}
