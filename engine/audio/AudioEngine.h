#pragma once
// Sound effects and one background tune. Call on the game thread only.
//
// Three outputs behind the same behaviour: the audio device (through the
// mixer), a silent output for headless runs and machines without a device, and
// the silent output with a record of every call (AudioRecord) for tests.
// Towards callers all keep the same state: ids, pause and playing states,
// volumes. What the silent output cannot know it settles without a clock: an
// effect that is not looped ends at once, and a tune that is not looped plays
// until stopped.
//
// Paths are resource names (resolved through FileUtils, so "MP3/ev_coin.mp3"
// finds the file in the resource roots) or absolute paths. The file's format
// is read from its content, not its name. A missing file is logged once (by
// the file lookup) and the call does nothing.
//
// Volumes: effects volume and music volume, 0..1 (clamped; not a number → 0).
// Playing at volume 0 plays muted: the effect still gets an id and a tune
// still counts as playing, so raising the volume later makes them heard.
#include <memory>
#include <string>

namespace ve {

class AudioRecord;

class AudioEngine {
public:
    enum class Backend {
        Automatic,  // Silent when VELVO_AUDIO=silent, else Device
        Device,     // the audio device; Silent (one log line) when none opens
        Silent,     // never touches the audio system
        Recording,  // Silent, and keeps an AudioRecord of what was asked
    };
    enum class EffectState { Stopped, Playing, Paused };
    static constexpr int kInvalidEffectId = -1;

    // Made on first use with the backend set by setBackend (Automatic by
    // default); closed at process exit.
    static AudioEngine* getInstance();
    // Stops everything and closes the device. The next getInstance starts afresh.
    static void destroyInstance();
    // Chooses the output. Before the first getInstance it only records the
    // wish; on a live instance it stops every sound and switches at once,
    // keeping the volumes.
    static void setBackend(Backend wanted);
    // The output in use: never Automatic.
    Backend getBackend() const;
    // What the recording output was asked so far; null on any other output.
    // Owned by the output: gone when the output is switched or the engine
    // destroyed.
    AudioRecord* getRecord() const;

    // ---- effects ----
    // Decodes the file now so the first play does not stall.
    void preloadEffect(const std::string& path);
    // Frees the decoded data; effects playing it stop.
    void unloadEffect(const std::string& path);
    // pitch: playback-rate factor (clamped to 0.5..2; 1 = as recorded);
    // pan: -1 left .. 1 right; gain: 0..1 on top of the effects volume.
    // Returns the effect's id (> 0), or kInvalidEffectId when the path is
    // empty, missing or cannot be decoded. When every voice is busy the
    // oldest effect gives way.
    int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    // Unknown or finished ids are ignored.
    void stopEffect(int id);
    void pauseEffect(int id);
    void resumeEffect(int id);
    EffectState getEffectState(int id) const;
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    // ---- background music ----
    // Replaces any tune playing. loop = repeat until stopped.
    void playBackgroundMusic(const std::string& path, bool loop = true);
    // releaseData = false keeps the decoded tune for the next play.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while a tune plays (also at volume 0); false when stopped, paused
    // or run out.
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // ---- the application leaving and returning ----
    // pauseAll pauses what is sounding; resumeAll resumes exactly that, so a
    // tune or effect the game had paused itself stays paused. Repeated calls
    // are harmless.
    void pauseAll();
    void resumeAll();

    ~AudioEngine();

private:
    AudioEngine();
    void useBackend(Backend wanted);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    float effectsVolume_ = 1.0f, musicVolume_ = 1.0f;
};

} // namespace ve
