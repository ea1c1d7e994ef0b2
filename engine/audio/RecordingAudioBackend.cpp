// The recording output: the silent output underneath, so effects and tunes
// last exactly as long as they would there, and every call written to the
// record on its way through.
#include <utility>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioRecord.h"

namespace ve {

// Scans events_ from front to back, so the paths come out in the order the record holds them.
// Repeats are kept: a file played twice is listed twice.
std::vector<std::string> AudioRecord::pathsOf(AudioEvent::Kind kind) const {
    std::vector<std::string> paths;
    for (const AudioEvent& event : events_)
        if (event.kind == kind) paths.push_back(event.path);
    return paths;
}

std::vector<std::string> AudioRecord::effectsPlayed() const { return pathsOf(AudioEvent::Kind::PlayEffect); }

std::vector<std::string> AudioRecord::musicPlayed() const { return pathsOf(AudioEvent::Kind::PlayMusic); }

std::size_t AudioRecord::count(AudioEvent::Kind kind) const {
    std::size_t n = 0;
    // The comparison adds 0 or 1, so three events of which two match leave n at 2.
    for (const AudioEvent& event : events_) n += event.kind == kind;
    return n;
}

// The first match wins, so an id used again still yields the file of its earliest play. Only
// PlayEffect events are considered, because stop, pause and volume events carry the id with an
// empty path. An id that was never played gives an empty string.
std::string AudioRecord::pathOf(int id) const {
    for (const AudioEvent& event : events_)
        if (event.kind == AudioEvent::Kind::PlayEffect && event.id == id) return event.path;
    return {};
}

namespace {

using Kind = AudioEvent::Kind;

class RecordingAudioBackend final : public AudioBackend {
public:
    RecordingAudioBackend() : silent_(makeSilentAudioBackend()) {}

    AudioEngine::Backend kind() const override { return AudioEngine::Backend::Recording; }
    // The pointer is to a member, so it must not be used after this backend is destroyed.
    AudioRecord* record() override { return &record_; }

    bool preloadEffect(const std::string& fullPath) override {
        // Id 0 is a filler here, since a preload belongs to a file and not to a playing effect.
        note(Kind::PreloadEffect, 0, fullPath);
        return silent_->preloadEffect(fullPath);
    }
    void unloadEffect(const std::string& fullPath) override {
        note(Kind::UnloadEffect, 0, fullPath);
        silent_->unloadEffect(fullPath);
    }
    bool playEffect(int id, const std::string& fullPath, const EffectSettings& settings) override {
        // The event is recorded first and its settings are filled in through the returned
        // reference, all before the silent output is called.
        AudioEvent& played = note(Kind::PlayEffect, id, fullPath);
        played.loop = settings.loop;
        played.pitch = settings.pitch;
        played.pan = settings.pan;
        played.volume = settings.volume;
        return silent_->playEffect(id, fullPath, settings);
    }
    void stopEffect(int id) override {
        note(Kind::StopEffect, id);
        silent_->stopEffect(id);
    }
    void pauseEffect(int id) override {
        note(Kind::PauseEffect, id);
        silent_->pauseEffect(id);
    }
    void resumeEffect(int id) override {
        note(Kind::ResumeEffect, id);
        silent_->resumeEffect(id);
    }
    // A query changes nothing and leaves no event. The silent output can answer it because it
    // received the same plays and stops.
    bool isEffectActive(int id) const override { return silent_->isEffectActive(id); }
    void setEffectVolume(int id, float volume) override {
        note(Kind::EffectVolume, id).volume = volume;
        silent_->setEffectVolume(id, volume);
    }

    bool playMusic(const std::string& fullPath, bool loop) override {
        AudioEvent& played = note(Kind::PlayMusic, 0, fullPath);
        played.loop = loop;
        // The call itself brings no volume, so the event takes the last one set: after
        // setMusicVolume(0.5f) a tune is recorded at 0.5, and before any such call at 1.0.
        played.volume = musicVolume_;
        return silent_->playMusic(fullPath, loop);
    }
    void stopMusic(bool releaseData) override {
        // The event does not tell whether the data was to be released; releaseData only travels on
        // to the silent output.
        note(Kind::StopMusic);
        silent_->stopMusic(releaseData);
    }
    void pauseMusic() override {
        note(Kind::PauseMusic);
        silent_->pauseMusic();
    }
    void resumeMusic() override {
        note(Kind::ResumeMusic);
        silent_->resumeMusic();
    }
    bool hasMusicEnded() const override { return silent_->hasMusicEnded(); }
    void setMusicVolume(float volume) override {
        musicVolume_ = volume;
        note(Kind::MusicVolume).volume = volume;
        silent_->setMusicVolume(volume);
    }

private:
    // Fields not passed here keep the defaults of AudioEvent. Use the returned reference at once,
    // before another event is added to the record.
    AudioEvent& note(Kind kind, int id = 0, const std::string& path = {}) {
        AudioEvent event;
        event.kind = kind;
        event.id = id;
        event.path = path;
        return record_.add(std::move(event));
    }

    std::unique_ptr<AudioBackend> silent_;
    AudioRecord record_;
    float musicVolume_ = 1.0f;
};

} // namespace

std::unique_ptr<AudioBackend> makeRecordingAudioBackend() { return std::make_unique<RecordingAudioBackend>(); }

} // namespace ve
