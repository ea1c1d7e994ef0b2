/*
 * Keeps the playback state callers see and drives a replaceable output behind it. Public calls
 * resolve the path or clamp the numbers, bring Impl's state up to date and then forward to the
 * backend. The backend does not announce that a sound ended, so the engine asks it, and drops
 * finished effects or a finished tune, when a call needs to know. Pauses made by pauseAll are
 * recorded apart from the game's own, which is how resumeAll tells them apart.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace ve {
namespace {

AudioEngine* s_instance = nullptr;
AudioEngine::Backend s_wanted = AudioEngine::Backend::Automatic;

// std::clamp would let a NaN through, because its comparisons are all false, so NaN is caught
// first. Infinities clamp to the nearer bound.
float clampTo(float v, float lo, float hi, float fallback) { return std::isnan(v) ? fallback : std::clamp(v, lo, hi); }
float clampUnit(float v) { return clampTo(v, 0.0f, 1.0f, 0.0f); }

// Automatic is settled first, by an exact, case-sensitive match, so the branches below see a
// concrete choice. A device that fails to open falls through to the silent output.
std::unique_ptr<AudioBackend> makeBackend(AudioEngine::Backend wanted) {
    if (wanted == AudioEngine::Backend::Automatic) {
        const char* env = std::getenv("VELVO_AUDIO");
        wanted = env && std::strcmp(env, "silent") == 0 ? AudioEngine::Backend::Silent : AudioEngine::Backend::Device;
    }
    if (wanted == AudioEngine::Backend::Recording) return makeRecordingAudioBackend();
    if (wanted == AudioEngine::Backend::Device) {
        std::string why;
        if (auto device = makeMixerAudioBackend(why)) return device;
        log("audio: no sound device (%s); sounds are silent", why.c_str());
    }
    return makeSilentAudioBackend();
}

// The file's absolute path, "" when missing. A name played before is answered
// from the lookup's memory: playing an effect reads no disk and copies no text.
const std::string& resolve(const std::string& path) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    return path.empty() ? kNone : FileUtils::getInstance()->resolvedPath(path);
}

// Effects that may sound at once, and then some: the list of them never
// grows in play.
constexpr std::size_t kEffectRoom = 64;

} // namespace

struct AudioEngine::Impl {
    enum class Music { Stopped, Playing, Paused };
    struct Effect {
        float gain;
        bool paused;
    };

    struct Entry {
        int id;
        Effect effect;
    };

    std::unique_ptr<AudioBackend> backend;
    // Effects that may still sound, oldest first; entries that ended are
    // dropped lazily. A short list: searched, not hashed, and never a node
    // per effect.
    std::vector<Entry> effects;
    // Starts at 1, so an id can never equal kInvalidEffectId (-1).
    int nextId = 1;
    Music music = Music::Stopped;
    // What pauseAll paused, so resumeAll brings back only that.
    bool appPaused = false;
    bool musicPausedByApp = false;
    // May hold ids that have since ended or been stopped; resumeEffect ignores those.
    std::vector<int> effectsPausedByApp;

    Impl() { effects.reserve(kEffectRoom); }

    std::vector<Entry>::iterator at(int id) {
        return std::find_if(effects.begin(), effects.end(), [id](const Entry& e) { return e.id == id; });
    }

    // Looking up an effect also removes it if it has ended. The pointer goes into the vector, so
    // use it before anything adds or erases entries.
    Effect* find(int id) {
        auto it = at(id);
        if (it == effects.end()) return nullptr;
        if (!backend->isEffectActive(id)) {
            effects.erase(it);
            return nullptr;
        }
        return &it->effect;
    }

    // Forgets `id`; false when it was not known.
    bool forget(int id) {
        auto it = at(id);
        if (it == effects.end()) return false;
        effects.erase(it);
        return true;
    }

    // The output reports a paused effect as active, so paused entries survive this.
    void pruneEffects() {
        std::erase_if(effects, [this](const Entry& e) { return !backend->isEffectActive(e.id); });
    }

    // Pauses every effect still sounding; their ids go to `record` when given.
    void pauseSounding(std::vector<int>* record) {
        pruneEffects();
        for (auto& [id, effect] : effects) {
            // Effects already paused are skipped and not recorded, so resumeAll will leave them
            // paused.
            if (effect.paused) continue;
            effect.paused = true;
            backend->pauseEffect(id);
            if (record) record->push_back(id);
        }
    }

    // A tune that ran out by itself is stopped as far as callers can tell.
    void settleMusic() {
        // Checked just while Playing: a paused tune stays Paused.
        if (music == Music::Playing && backend->hasMusicEnded()) music = Music::Stopped;
    }

    int takeId() {
        int id = nextId;
        // Wraps before the increment could overflow: after 2147483647 comes 1, so ids stay
        // positive.
        nextId = nextId == INT_MAX ? 1 : nextId + 1;
        return id;
    }

    void forgetAll() {
        appPaused = false;
        effects.clear();
        effectsPausedByApp.clear();
        music = Music::Stopped;
        musicPausedByApp = false;
    }
};

AudioEngine* AudioEngine::getInstance() {
    if (!s_instance) {
        // The hook is registered once per process, even if the instance is destroyed and made
        // again; deleting a null instance at exit does nothing.
        static bool exitHookSet = false;
        if (!exitHookSet) {
            std::atexit([] { AudioEngine::destroyInstance(); });
            exitHookSet = true;
        }
        s_instance = new AudioEngine();
    }
    return s_instance;
}

void AudioEngine::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

void AudioEngine::setBackend(Backend wanted) {
    s_wanted = wanted;
    if (s_instance) s_instance->useBackend(wanted);
}

AudioEngine::AudioEngine() : impl_(std::make_unique<Impl>()) { useBackend(s_wanted); }

// Defined here because unique_ptr needs the complete Impl to delete it, and the header just
// declares it.
AudioEngine::~AudioEngine() = default;

void AudioEngine::useBackend(Backend wanted) {
    // The old output closes before the new one opens: both may want the device.
    impl_->backend.reset();
    impl_->forgetAll();
    impl_->backend = makeBackend(wanted);
    // A new output does not know the music volume, so it is sent again. The effects volume needs
    // no such step, as it is multiplied into each effect's own volume.
    impl_->backend->setMusicVolume(musicVolume_);
}

AudioEngine::Backend AudioEngine::getBackend() const { return impl_->backend->kind(); }

AudioRecord* AudioEngine::getRecord() const { return impl_->backend->record(); }

// ---- effects ----

void AudioEngine::preloadEffect(const std::string& path) {
    const std::string& full = resolve(path);
    if (!full.empty()) impl_->backend->preloadEffect(full);
}

void AudioEngine::unloadEffect(const std::string& path) {
    const std::string& full = resolve(path);
    if (!full.empty()) impl_->backend->unloadEffect(full);
}

int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    const std::string& full = resolve(path);
    if (full.empty()) return kInvalidEffectId;
    impl_->pruneEffects();
    EffectSettings settings;
    settings.loop = loop;
    settings.pitch = clampTo(pitch, 0.5f, 2.0f, 1.0f);
    settings.pan = clampTo(pan, -1.0f, 1.0f, 0.0f);
    gain = clampUnit(gain);
    // With gain 0.5 and effects volume 0.8 the output gets 0.4.
    settings.volume = gain * effectsVolume_;
    int id = impl_->takeId();
    // The id is used up even when the output refuses, so ids may have gaps.
    if (!impl_->backend->playEffect(id, full, settings)) return kInvalidEffectId;
    // The bare gain is stored, not the product, so a later change of the effects volume can be
    // worked out from it.
    impl_->effects.push_back({id, {gain, false}});
    return id;
}

void AudioEngine::stopEffect(int id) {
    // The id may remain in effectsPausedByApp; resumeAll then finds no such effect and passes over
    // it.
    if (impl_->forget(id)) impl_->backend->stopEffect(id);
}

void AudioEngine::pauseEffect(int id) {
    Impl::Effect* effect = impl_->find(id);
    if (!effect) return;
    // Paused by the game while the app is away: it stays paused on return.
    std::erase(impl_->effectsPausedByApp, id);
    // Tested after the erase above: an effect that pauseAll paused needs no second pause, but must
    // already be off the list.
    if (effect->paused) return;
    effect->paused = true;
    impl_->backend->pauseEffect(id);
}

void AudioEngine::resumeEffect(int id) {
    Impl::Effect* effect = impl_->find(id);
    if (!effect || !effect->paused) return;
    effect->paused = false;
    impl_->backend->resumeEffect(id);
}

// Const for callers, yet the lookup may drop an ended effect from the list behind impl_.
AudioEngine::EffectState AudioEngine::getEffectState(int id) const {
    Impl::Effect* effect = impl_->find(id);
    if (!effect) return EffectState::Stopped;
    return effect->paused ? EffectState::Paused : EffectState::Playing;
}

void AudioEngine::stopAllEffects() {
    for (const auto& [id, effect] : impl_->effects) impl_->backend->stopEffect(id);
    impl_->effects.clear();
    impl_->effectsPausedByApp.clear();
}

void AudioEngine::pauseAllEffects() {
    // The game now owns these pauses, so a later resumeAll must not undo them.
    impl_->effectsPausedByApp.clear();
    impl_->pauseSounding(nullptr);
}

// Resumes paused effects whoever paused them. Ids still listed in effectsPausedByApp do no harm,
// since resumeEffect skips an effect that is not paused.
void AudioEngine::resumeAllEffects() {
    impl_->pruneEffects();
    for (auto& [id, effect] : impl_->effects) {
        if (!effect.paused) continue;
        effect.paused = false;
        impl_->backend->resumeEffect(id);
    }
}

void AudioEngine::setEffectsVolume(float volume) {
    volume = clampUnit(volume);
    if (volume == effectsVolume_) return;
    effectsVolume_ = volume;
    impl_->pruneEffects();
    // Recomputed from the stored gain: gain 0.5 at a new volume of 0.4 gives 0.2, whatever the
    // volume was before. Paused effects are included, so they resume at the right level.
    for (const auto& [id, effect] : impl_->effects) impl_->backend->setEffectVolume(id, effect.gain * volume);
}

// ---- background music ----

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    const std::string& full = resolve(path);
    // A missing file leaves the current tune and its state as they were.
    if (full.empty()) return;
    impl_->musicPausedByApp = false;
    impl_->music = impl_->backend->playMusic(full, loop) ? Impl::Music::Playing : Impl::Music::Stopped;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    // Called even when already stopped, so a stop with releaseData can still free a tune that an
    // earlier stop kept.
    impl_->backend->stopMusic(releaseData);
    impl_->music = Impl::Music::Stopped;
    impl_->musicPausedByApp = false;
}

void AudioEngine::pauseBackgroundMusic() {
    impl_->settleMusic();
    // Paused by the game while the app is away: it stays paused on return.
    impl_->musicPausedByApp = false;
    // The flag is cleared before this test, so a tune paused by pauseAll becomes the game's own
    // pause.
    if (impl_->music != Impl::Music::Playing) return;
    impl_->backend->pauseMusic();
    impl_->music = Impl::Music::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    // Just a paused tune can resume; a stopped one has to be played again.
    if (impl_->music != Impl::Music::Paused) return;
    impl_->backend->resumeMusic();
    impl_->music = Impl::Music::Playing;
    impl_->musicPausedByApp = false;
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    impl_->settleMusic();
    return impl_->music == Impl::Music::Playing;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    volume = clampUnit(volume);
    if (volume == musicVolume_) return;
    musicVolume_ = volume;
    impl_->backend->setMusicVolume(volume);
}

// ---- the application leaving and returning ----

void AudioEngine::pauseAll() {
    // Without this, a second call would find everything already paused, record nothing, and leave
    // resumeAll with nothing to bring back.
    if (impl_->appPaused) return;
    impl_->appPaused = true;
    // Must come before the flag is set, or a tune that had run out would be marked as paused and
    // later reported as playing.
    impl_->settleMusic();
    impl_->musicPausedByApp = impl_->music == Impl::Music::Playing;
    if (impl_->musicPausedByApp) {
        impl_->backend->pauseMusic();
        impl_->music = Impl::Music::Paused;
    }
    impl_->effectsPausedByApp.clear();
    impl_->pauseSounding(&impl_->effectsPausedByApp);
}

void AudioEngine::resumeAll() {
    if (!impl_->appPaused) return;
    impl_->appPaused = false;
    if (impl_->musicPausedByApp) {
        impl_->musicPausedByApp = false;
        // Does nothing unless the tune is still Paused.
        resumeBackgroundMusic();
    }
    std::vector<int> ids;
    // Swapping empties the member, so the next pauseAll starts with a clean list, and the loop
    // walks a local that resumeEffect cannot change.
    ids.swap(impl_->effectsPausedByApp);
    for (int id : ids) resumeEffect(id);
}

} // namespace ve
