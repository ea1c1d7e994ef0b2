#include "engine/base/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <vector>

namespace ve {

namespace {

// Sums of frame times drift by float rounding (sixty steps of 1/60 can fall
// short of 1 s); a timer fires when it is within this much of its time.
constexpr double kTimeTolerance = 1e-5;

struct Timer {
    std::function<void(float)> callback;
    void* target = nullptr;
    std::string key;
    double interval = 0, delay = 0, elapsed = 0;
    unsigned repeat = 0, runs = 0;
    bool useDelay = false, paused = false, removed = false;
};

struct UpdateEntry {
    std::function<void(float)> callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false, removed = false;
};

template <class Entry>
using List = std::vector<std::unique_ptr<Entry>>;

template <class Entry, class Pred>
void forEachLive(List<Entry>& list, Pred&& pred) {
    for (auto& entry : list)
        if (!entry->removed) pred(*entry);
}

template <class Entry>
void dropRemoved(List<Entry>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e->removed; }), list.end());
}

} // namespace

// Entries live behind unique_ptr so that a running call-back keeps its address
// while others are added. During update() nothing is erased or inserted:
// removals only mark entries and additions wait in `pending*`; both are folded
// in when the pass ends. Outside update() removals erase at once, so the
// call-back's captures are released right away.
struct Scheduler::Impl {
    List<Timer> timers, pendingTimers;
    List<UpdateEntry> updates, pendingUpdates;  // updates: ascending priority, stable
    bool updating = false;
    bool anyRemoved = false;

    std::mutex queueMutex;
    std::vector<std::function<void()>> queued, running;

    template <class Entry>
    void remove(List<Entry>& list, Entry& entry) {
        entry.removed = true;
        if (updating) {
            anyRemoved = true;
        } else {
            dropRemoved(list);
        }
    }

    // Applies `fn` to every live entry of `target` in the four lists.
    template <class Fn>
    void forTarget(void* target, Fn&& fn) {
        auto pick = [&](auto& list) {
            for (auto& e : list)
                if (!e->removed && e->target == target) fn(*e);
        };
        pick(timers);
        pick(pendingTimers);
        pick(updates);
        pick(pendingUpdates);
    }

    bool targetPaused(void* target) {
        bool paused = false;
        forTarget(target, [&](auto& e) { paused = paused || e.paused; });
        return paused;
    }

    Timer* findTimer(const std::string& key, void* target, List<Timer>*& owner) {
        for (List<Timer>* list : {&timers, &pendingTimers})
            for (auto& t : *list)
                if (!t->removed && t->target == target && t->key == key) {
                    owner = list;
                    return t.get();
                }
        return nullptr;
    }

    UpdateEntry* findUpdate(void* target, List<UpdateEntry>*& owner) {
        for (List<UpdateEntry>* list : {&updates, &pendingUpdates})
            for (auto& u : *list)
                if (!u->removed && u->target == target) {
                    owner = list;
                    return u.get();
                }
        return nullptr;
    }

    static void insertByPriority(List<UpdateEntry>& list, std::unique_ptr<UpdateEntry> entry) {
        auto at = std::upper_bound(list.begin(), list.end(), entry->priority,
                                   [](int p, const auto& e) { return p < e->priority; });
        list.insert(at, std::move(entry));
    }

    // Advances one timer; runs its call-back as often as its time came.
    void tick(Timer& t, float dt) {
        t.elapsed += dt;
        auto fire = [&](double slice) {
            t.callback(static_cast<float>(slice));
            ++t.runs;
            if (!t.removed && t.repeat != kRepeatForever && t.runs > t.repeat) remove(timers, t);
            return !t.removed;
        };
        if (t.useDelay) {
            if (t.elapsed + kTimeTolerance < t.delay) return;
            t.useDelay = false;
            t.elapsed -= t.delay;
            if (!fire(t.delay)) return;
        }
        if (t.interval <= 0) {
            // Every frame: one run per update with the time that passed.
            const double slice = t.elapsed;
            t.elapsed = 0;
            fire(slice);
            return;
        }
        while (t.elapsed + kTimeTolerance >= t.interval) {
            t.elapsed -= t.interval;
            if (!fire(t.interval)) return;
        }
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() = default;

void Scheduler::update(float dt) {
    Impl& s = *impl_;
    assert(!s.updating && "Scheduler::update is not re-entrant");
    s.updating = true;

    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        s.running.swap(s.queued);
    }
    for (auto& fn : s.running) fn();
    s.running.clear();

    dt *= timeScale_;
    // Indexing (not iterators): call-backs may grow the pending lists, never these.
    for (std::size_t i = 0; i < s.timers.size(); ++i) {
        Timer& t = *s.timers[i];
        if (!t.removed && !t.paused) s.tick(t, dt);
    }
    for (std::size_t i = 0; i < s.updates.size(); ++i) {
        UpdateEntry& u = *s.updates[i];
        if (!u.removed && !u.paused) u.callback(dt);
    }

    s.updating = false;
    if (s.anyRemoved) {
        s.anyRemoved = false;
        dropRemoved(s.timers);
        dropRemoved(s.pendingTimers);
        dropRemoved(s.updates);
        dropRemoved(s.pendingUpdates);
    }
    for (auto& t : s.pendingTimers) s.timers.push_back(std::move(t));
    s.pendingTimers.clear();
    for (auto& u : s.pendingUpdates) Impl::insertByPriority(s.updates, std::move(u));
    s.pendingUpdates.clear();
}

void Scheduler::schedule(std::function<void(float)> callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    Impl& s = *impl_;
    // A second schedule under a live key replaces the first: the old entry is
    // retired (not rewritten, since its call-back may be the one running).
    unschedule(key, target);
    auto t = std::make_unique<Timer>();
    t->callback = std::move(callback);
    t->target = target;
    t->key = key;
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    t->useDelay = delay > 0;
    t->paused = paused || s.targetPaused(target);
    (s.updating ? s.pendingTimers : s.timers).push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    List<Timer>* owner = nullptr;
    if (Timer* t = impl_->findTimer(key, target, owner)) impl_->remove(*owner, *t);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    Impl& s = *impl_;
    s.forTarget(target, [&](auto& e) {
        e.removed = true;
        s.anyRemoved = true;
    });
    if (!s.updating && s.anyRemoved) {
        s.anyRemoved = false;
        dropRemoved(s.timers);
        dropRemoved(s.updates);
    }
}

void Scheduler::unscheduleAll() {
    Impl& s = *impl_;
    auto markAll = [&](auto& list) { forEachLive(list, [&](auto& e) { e.removed = true; s.anyRemoved = true; }); };
    markAll(s.timers);
    markAll(s.pendingTimers);
    markAll(s.updates);
    markAll(s.pendingUpdates);
    if (!s.updating) {
        s.anyRemoved = false;
        s.timers.clear();
        s.pendingTimers.clear();
        s.updates.clear();
        s.pendingUpdates.clear();
    }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    List<Timer>* owner = nullptr;
    return impl_->findTimer(key, target, owner) != nullptr;
}

void Scheduler::scheduleUpdate(std::function<void(float)> callback, void* target, int priority, bool paused) {
    Impl& s = *impl_;
    unscheduleUpdate(target);
    auto u = std::make_unique<UpdateEntry>();
    u->callback = std::move(callback);
    u->target = target;
    u->priority = priority;
    u->paused = paused || s.targetPaused(target);
    if (s.updating) {
        s.pendingUpdates.push_back(std::move(u));
    } else {
        Impl::insertByPriority(s.updates, std::move(u));
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    List<UpdateEntry>* owner = nullptr;
    if (UpdateEntry* u = impl_->findUpdate(target, owner)) impl_->remove(*owner, *u);
}

void Scheduler::pauseTarget(void* target) {
    impl_->forTarget(target, [](auto& e) { e.paused = true; });
}

void Scheduler::resumeTarget(void* target) {
    impl_->forTarget(target, [](auto& e) { e.paused = false; });
}

bool Scheduler::isTargetPaused(void* target) const { return impl_->targetPaused(target); }

void Scheduler::performFunctionInGameThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(impl_->queueMutex);
    impl_->queued.push_back(std::move(fn));
}

} // namespace ve
