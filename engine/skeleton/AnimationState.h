#pragma once
// Animations playing on numbered tracks. Each track plays one animation at a
// time with a queue behind it; tracks are applied in ascending order, so a
// higher track overrides what a lower one keys. Time only moves in update(),
// which records what happened (events crossed, plays completed) as notices
// for the caller to dispatch.
//
// Timing rules:
// - An event fires once each time the playhead crosses its time: after the
//   start (time 0 included) up to and including the current time, loop after
//   loop, however large the step.
// - A once-played animation completes when it reaches its duration and then
//   holds its last pose until replaced or cleared; a looped one completes at
//   the end of every loop (loop count 1, 2, ...).
// - A queued animation starts when the one before it has played for its
//   duration + delay (at once if that moment is past); time left over in the
//   same step carries into it. On an empty track it starts after `delay`.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace ve {

class Skeleton;

struct SkeletonEvent {
    std::string_view name;
    float time = 0;  // seconds into the animation
    int intValue = 0;
    float floatValue = 0;
    std::string_view stringValue;
};

class AnimationState {
public:
    static constexpr int kMaxTracks = 32;

    struct Notice {
        enum class Kind : uint8_t { Event, Complete };
        Kind kind = Kind::Event;
        int track = 0;
        unsigned trackVersion = 0;  // see getTrackVersion
        const Animation* animation = nullptr;
        int loopCount = 0;                // Complete
        const EventKey* event = nullptr;  // Event
    };

    // `data` must outlive the state (the owning node keeps it alive).
    explicit AnimationState(const SkeletonData& data) : data_(&data) {}

    // False (and one log line) for an unknown animation or a track outside
    // 0..kMaxTracks-1; the track is then left as it was.
    bool setAnimation(int track, std::string_view name, bool loop);
    bool addAnimation(int track, std::string_view name, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();

    // The animation playing on `track` (a finished once-played one still
    // counts until cleared); null when none or not started yet.
    const Animation* getCurrent(int track) const;
    // Seconds into the current animation's present loop.
    float getTrackTime(int track) const;
    // Changes every time the track is set or cleared; a notice recorded under
    // an older version belongs to something that was stopped.
    unsigned getTrackVersion(int track) const;

    // Advances every track by `dt` seconds (already time-scaled) and appends
    // notices in the order things happened per track, tracks in order.
    void update(float dt, std::vector<Notice>& notices);
    // Resets the skeleton's applied pose to its base pose and applies every
    // track's current animation at its present time.
    void apply(Skeleton& skeleton) const;

    // An event as listeners see it (views into the shared data).
    SkeletonEvent describe(const EventKey& key) const;

private:
    struct Entry {
        const Animation* animation = nullptr;
        bool loop = false;
        bool started = false;
        bool fresh = true;  // the next events range includes time 0
        bool completed = false;
        float delay = 0;
        float local = 0;     // time in the present loop
        double played = 0;   // time since the start, all loops
        int loops = 0;
    };
    struct Track {
        std::vector<Entry> entries;  // front plays, the rest wait
        unsigned version = 0;
    };

    Track* trackFor(int track, const char* operation);
    void advanceEntry(int track, Entry& entry, float step, std::vector<Notice>& notices);
    void crossEvents(int track, const Entry& entry, float from, float to, std::vector<Notice>& notices);

    const SkeletonData* data_;
    std::vector<Track> tracks_;
};

} // namespace ve
