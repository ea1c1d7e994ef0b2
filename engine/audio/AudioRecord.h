#pragma once
// What the recording output was asked to do, in order: the silent output's
// behaviour plus a written account, so a test or a headless check can tell
// which effects and tunes played, which stopped and at what volume, without a
// sound device and without counting missing files. Game thread only.
#include <cstddef>
#include <string>
#include <vector>

namespace ve {

struct AudioEvent {
    enum class Kind {
        PreloadEffect,
        UnloadEffect,
        PlayEffect,
        StopEffect,
        PauseEffect,
        ResumeEffect,
        EffectVolume,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        MusicVolume,
    };
    Kind kind = Kind::PlayEffect;
    // The effect's id for the effect kinds; 0 for music and for preloads.
    int id = 0;
    // The resolved file: preloads, unloads and plays; empty otherwise (look
    // the id up with AudioRecord::pathOf).
    std::string path;
    // Plays only: looped (effects and music), playback rate and pan (effects).
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    // 0..1. Effect plays: gain × effects volume; volume changes: the new
    // volume; music plays: the music volume at that moment.
    float volume = 1.0f;
};

class AudioRecord {
public:
    const std::vector<AudioEvent>& events() const { return events_; }
    // Files of the effects played, oldest first, as often as each was played.
    std::vector<std::string> effectsPlayed() const;
    // Files of the tunes played, oldest first.
    std::vector<std::string> musicPlayed() const;
    std::size_t count(AudioEvent::Kind kind) const;
    // The file effect `id` was played from; empty when it is not in the record.
    std::string pathOf(int id) const;
    // Forgets what was heard so far (ids keep counting in the engine).
    void clear() { events_.clear(); }

    // The output's side: appends one event and hands it back for its details.
    AudioEvent& add(AudioEvent event) { return events_.emplace_back(std::move(event)); }

private:
    std::vector<std::string> pathsOf(AudioEvent::Kind kind) const;
    std::vector<AudioEvent> events_;
};

} // namespace ve
