#pragma once
// Private to engine/audio: what a sound output must do for the audio engine.
// The engine keeps the state callers see (volumes, ids, music state); a
// backend only makes (or, silent, does not make) the sound and reports which
// effects and tunes are still sounding. Paths are already resolved.
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"

namespace ve {

struct EffectSettings {
    bool loop = false;
    float pitch = 1.0f;   // playback-rate factor, already clamped
    float pan = 0.0f;     // -1 left .. 1 right
    float volume = 1.0f;  // gain × effects volume, 0..1
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual AudioEngine::Backend kind() const = 0;
    // The account of what was asked, kept by the recording output only.
    virtual AudioRecord* record() { return nullptr; }

    // False when the file cannot be decoded (the backend logs that once per path).
    virtual bool preloadEffect(const std::string& fullPath) = 0;
    virtual void unloadEffect(const std::string& fullPath) = 0;
    virtual bool playEffect(int id, const std::string& fullPath, const EffectSettings& settings) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void pauseEffect(int id) = 0;
    virtual void resumeEffect(int id) = 0;
    // Sounding or paused; false once it ended by itself or was stopped.
    virtual bool isEffectActive(int id) const = 0;
    // `volume` already includes the effect's gain.
    virtual void setEffectVolume(int id, float volume) = 0;

    virtual bool playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // A tune not looped ran out by itself.
    virtual bool hasMusicEnded() const = 0;
    virtual void setMusicVolume(float volume) = 0;
};

std::unique_ptr<AudioBackend> makeSilentAudioBackend();
// The silent output that also writes every call down.
std::unique_ptr<AudioBackend> makeRecordingAudioBackend();
// Null when no device opens (reason in `why`); SDL audio is shut again then.
std::unique_ptr<AudioBackend> makeMixerAudioBackend(std::string& why);

} // namespace ve
