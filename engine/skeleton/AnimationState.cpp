/*
 * Plays queued animations on tracks and records what their playheads pass. For each track,
 * update() waits out the front entry's delay, works out how far that entry may run before the next
 * one is due, and lets advanceEntry move it while crossEvents collects the events. apply() then
 * poses a skeleton from the times update() left behind. Notices carry the track's version at
 * recording time, so a caller can drop those overtaken by a set or clear.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/base/Log.h"
#include "engine/skeleton/Skeleton.h"

namespace ve {

AnimationState::Track* AnimationState::trackFor(int track, const char* operation) {
    if (track < 0 || track >= kMaxTracks) {
        log("skeleton \"%s\": %s on track %d (tracks are 0..%d)", data_->name.c_str(), operation, track,
            kMaxTracks - 1);
        return nullptr;
    }
    // Tracks are created on demand, with empty ones filling any gap below. Growing may move the
    // vector's storage, so the returned pointer holds only until the next growth.
    if (track >= static_cast<int>(tracks_.size())) tracks_.resize(track + 1);
    return &tracks_[track];
}

bool AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    const Animation* animation = data_->findAnimation(name);
    if (!animation) {
        log("skeleton \"%s\": no animation \"%.*s\"", data_->name.c_str(), int(name.size()), name.data());
        return false;
    }
    Track* t = trackFor(track, "setAnimation");
    if (!t) return false;
    t->entries.clear();
    Entry entry;
    entry.animation = animation;
    entry.loop = loop;
    // Starts without a wait, but `fresh` stays true, so events at time 0 are reported by the next
    // update, even one with dt = 0.
    entry.started = true;
    t->entries.push_back(entry);
    ++t->version;
    return true;
}

bool AnimationState::addAnimation(int track, std::string_view name, bool loop, float delay) {
    const Animation* animation = data_->findAnimation(name);
    if (!animation) {
        log("skeleton \"%s\": no animation \"%.*s\"", data_->name.c_str(), int(name.size()), name.data());
        return false;
    }
    Track* t = trackFor(track, "addAnimation");
    if (!t) return false;
    Entry entry;
    entry.animation = animation;
    entry.loop = loop;
    // Behind another entry the delay counts from that entry's end; on an empty
    // track it is a wait before starting.
    entry.delay = t->entries.empty() ? std::max(0.0f, delay) : delay;
    // The version is left alone, since queuing stops nothing.
    t->entries.push_back(entry);
    return true;
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
    tracks_[track].entries.clear();
    // The track stays in tracks_, so its version goes on counting rather than restarting at 0 and
    // matching old notices.
    ++tracks_[track].version;
}

void AnimationState::clearTracks() {
    for (std::size_t i = 0; i < tracks_.size(); ++i) clearTrack(static_cast<int>(i));
}

const Animation* AnimationState::getCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    const Track& t = tracks_[track];
    return !t.entries.empty() && t.entries.front().started ? t.entries.front().animation : nullptr;
}

float AnimationState::getTrackTime(int track) const {
    return getCurrent(track) ? tracks_[track].entries.front().local : 0.0f;
}

unsigned AnimationState::getTrackVersion(int track) const {
    return track >= 0 && track < static_cast<int>(tracks_.size()) ? tracks_[track].version : 0;
}

void AnimationState::crossEvents(int track, const Entry& entry, float from, float to, std::vector<Notice>& notices) {
    // Covers times after `from` up to and including `to`, so adjoining steps report an event on
    // their shared boundary once, in the earlier step. The early break relies on events being
    // sorted by ascending time.
    for (const EventKey& key : entry.animation->events) {
        if (key.time > to) break;
        if (key.time > from) {
            Notice notice;
            notice.kind = Notice::Kind::Event;
            notice.track = track;
            notice.trackVersion = tracks_[track].version;
            notice.animation = entry.animation;
            notice.event = &key;
            notices.push_back(notice);
        }
    }
}

void AnimationState::advanceEntry(int track, Entry& entry, float step, std::vector<Notice>& notices) {
    const float duration = entry.animation->duration;
    auto complete = [&] {
        Notice notice;
        notice.kind = Notice::Kind::Complete;
        notice.track = track;
        notice.trackVersion = tracks_[track].version;
        notice.animation = entry.animation;
        notice.loopCount = entry.loops;
        notices.push_back(notice);
    };
    // The lower bound is exclusive, so a fresh pass starts from minus infinity to let events at
    // time 0 through.
    auto rangeStart = [&] { return entry.fresh ? -std::numeric_limits<float>::infinity() : entry.local; };
    entry.played += step;

    // Looped animations without length are handled here too: in the loop below they would use up
    // no time and never return.
    if (!entry.loop || duration <= 0) {
        const float end = std::min(entry.local + step, duration);
        crossEvents(track, entry, rangeStart(), end, notices);
        entry.fresh = false;
        entry.local = end;
        if (!entry.completed && entry.local >= duration) {
            entry.completed = true;
            entry.loops = 1;
            complete();
        }
        return;
    }
    float remaining = step;
    // With duration 1, local 0.75 and step 1.5, this finishes two loops (using 0.25 and 1) and
    // stops at local 0.25. A step landing exactly on the end completes the loop and takes one more
    // pass with nothing remaining, which reports the next loop's events at time 0.
    for (;;) {
        const float toEnd = duration - entry.local;
        if (remaining < toEnd) {
            crossEvents(track, entry, rangeStart(), entry.local + remaining, notices);
            entry.fresh = false;
            entry.local += remaining;
            return;
        }
        crossEvents(track, entry, rangeStart(), duration, notices);
        remaining -= toEnd;
        ++entry.loops;
        complete();
        entry.local = 0;
        entry.fresh = true;
    }
}

void AnimationState::update(float dt, std::vector<Notice>& notices) {
    if (!(dt >= 0)) return;  // negative or NaN steps do not run time backwards
    for (std::size_t index = 0; index < tracks_.size(); ++index) {
        const int track = static_cast<int>(index);
        std::vector<Entry>& entries = tracks_[index].entries;
        float remaining = dt;
        while (!entries.empty()) {
            Entry& entry = entries.front();
            if (!entry.started) {
                if (remaining < entry.delay) {
                    entry.delay -= remaining;
                    break;
                }
                remaining -= entry.delay;
                entry.delay = 0;
                entry.started = true;
            }
            float step = remaining;
            bool moveOn = false;
            if (entries.size() > 1) {
                // `played` counts across loops, so a looped entry also gives way after its
                // duration plus the next delay. With duration 1, next delay 0.5 and dt 2, the
                // front runs 1.5 and the next entry gets the remaining 0.5. If the moment has
                // already passed, untilNext is negative and the step becomes 0.
                const double startNext = std::max(0.0, double(entry.animation->duration) + entries[1].delay);
                const double untilNext = startNext - entry.played;
                if (untilNext <= remaining) {
                    step = static_cast<float>(std::max(0.0, untilNext));
                    moveOn = true;
                }
            }
            advanceEntry(track, entry, step, notices);
            remaining = std::max(0.0f, remaining - step);
            if (!moveOn) break;
            // `entry` refers to the erased element and must not be used after this. The next
            // entry's delay was already counted in startNext; left in place, a positive one would
            // be waited out twice and a negative one would add time to `remaining`.
            entries.erase(entries.begin());
            entries.front().delay = 0;  // its start moment has come
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) const {
    // Resetting first keeps poses applied in an earlier call from carrying over once their
    // animation has left its track.
    skeleton.resetAppliedPose();
    for (const Track& track : tracks_) {
        if (track.entries.empty() || !track.entries.front().started) continue;
        const Entry& entry = track.entries.front();
        skeleton.applyAnimation(*entry.animation, entry.local);
    }
}

SkeletonEvent AnimationState::describe(const EventKey& key) const {
    SkeletonEvent event;
    // key.event is used as an index into this state's own data, so the key must come from an
    // animation of that same data.
    event.name = data_->events[key.event].name;
    event.time = key.time;
    event.intValue = key.intValue;
    event.floatValue = key.floatValue;
    event.stringValue = key.stringValue;
    return event;
}

} // namespace ve
