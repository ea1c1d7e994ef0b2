#pragma once
// Per-frame updates and timed call-backs, keyed by (target, key). Unscheduling
// from inside a call-back is safe, including the running entry itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ve {

constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // Advances every entry by dt seconds (scaled by the time scale). Runs the
    // queued game-thread functions first, then the timers, then the updates.
    // Entries scheduled during the pass start with the next one.
    void update(float dt);

    // target is an opaque key (usually a Node*), not retained; callers
    // unschedule before the target dies (Node::cleanup does).
    void schedule(std::function<void(float)> callback, void* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    // Every timer and update of every target (Director::end). The queued
    // game-thread functions stay: they are reports of work that has already
    // happened elsewhere (an HTTP answer, a platform report), and dropping
    // one would leave its sender waiting for ever.
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;

    // update(dt) call-backs, run each frame after the timers of the same frame.
    void scheduleUpdate(std::function<void(float)> callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    // Pausing acts on the target's current entries; entries added to a target
    // with a paused entry start paused. Paused entries keep their elapsed time.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // Thread-safe: runs `fn` on the game thread at the start of the next update.
    // Background work (HTTP, platform reports) reports through it.
    void performFunctionInGameThread(std::function<void()> fn);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float timeScale_ = 1.0f;
};

} // namespace ve
