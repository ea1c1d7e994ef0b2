// The gameplay layer's frame over a whole level as the bot plays it: the
// application launched headless and seeded, the bot tapping through to a run
// and aiming at heads until the level is completed.
//
// Measured in thread CPU time (CLOCK_THREAD_CPUTIME_ID), one frame at a time:
//   - the gameplay update (the layer's frame loop, taken off the scheduler
//     and called here, so that nothing else is in the figure);
//   - the bare Box2D step of the same world: before each update the world is
//     copied body by body (with the game's contact filter, no listener), the
//     copy stepped once to make its contacts and then timed on its second step;
//   - the heap allocations the game thread makes in every frame (malloc and
//     everything that reaches it: operator new, Box2D), sorted into frames
//     that spawned nothing (no node or body made; a tap or a report to the
//     scene alone spawns nothing, and such frames are also counted apart)
//     and frames that did, and those of every other thread over the level.
//     With VELVO_BENCH_ALLOCATION_SITES set, every allocation of a frame that
//     spawned nothing is printed at the end with its call stack (identical
//     stacks once, with their count and frames), resolved by addr2line: the
//     RelWithDebInfo build's bench gives files and lines.
// Then the same level again with nothing taken apart, for the pace of the
// whole simulation against real time.
//
// Targets: median update within 1.3 × the bare step; a level at 300 × real
// time or faster; no heap allocation in frames where nothing is spawned.
// A bench, not a test: it reports and always exits 0 once it has figures.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <box2d/box2d.h>

#include "app/AppDelegate.h"
#include "app/SpaceDirector.h"
#include "bot/Bot.h"
#include "core/Game.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "gameplay/Gameplayb2d.h"
#include "physics/SpContactListener.h"
#include "platform/PlatformManager.h"
#include "platform/scripted/ScriptedNativeHelper.h"
#include "progression/SPWorldTime.h"
#include "progression/ShopManager.h"
#include "scenes/GameScene.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/GameSession.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr uint64_t kSeed = 20240611;
constexpr int kLaunchFrames = 600;
constexpr int kLevelFrames = 60 * 240;
constexpr const char* kLoopKey = "gameplay_update";
constexpr double kRatioTarget = 1.3;
constexpr double kPaceTarget = 300;

// Frames (counted from the run's first) whose update runs with gTracing set,
// for a debugger to stop on allocations: VELVO_BENCH_TRACE_FRAMES="947,949".
volatile bool gTracing = false;

std::vector<std::size_t> framesToTrace() {
    std::vector<std::size_t> frames;
    const char* text = std::getenv("VELVO_BENCH_TRACE_FRAMES");
    for (const char* p = text; p && *p;) {
        char* end = nullptr;
        frames.push_back(std::strtoul(p, &end, 10));
        p = *end ? end + 1 : end;
    }
    return frames;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The one thing the layer's listener does to the physics itself (it also
// queues contacts for later, which is the layer's own cost): resting pieces
// bounce by the larger restitution threshold of a pair.
class RestitutionOnly : public b2ContactListener {
public:
    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        SpContactListener::useLargerRestitutionThreshold(contact);
    }
};

// Body by body, fixture by fixture: the same world, stepped by Box2D alone.
std::unique_ptr<b2World> copyWorld(b2World& from, b2ContactFilter* filter) {
    static RestitutionOnly restitution;
    auto to = std::make_unique<b2World>(from.GetGravity());
    to->SetContactFilter(filter);
    to->SetContactListener(&restitution);
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.enabled = b->IsEnabled();
        def.gravityScale = b->GetGravityScale();
        def.userData = b->GetUserData();
        b2Body* copy = to->CreateBody(&def);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.userData = f->GetUserData();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
        if (def.type == b2_dynamicBody) {
            b2MassData mass;
            b->GetMassData(&mass);
            copy->SetMassData(&mass);
        }
    }
    return to;
}

struct Stats {
    double median = 0, p95 = 0, worst = 0;
    std::size_t worstAt = 0;
};

Stats statsOf(const std::vector<double>& values) {
    Stats s;
    if (values.empty()) return s;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    s.median = sorted[sorted.size() / 2];
    s.p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    const auto worst = std::max_element(values.begin(), values.end());
    s.worst = *worst;
    s.worstAt = std::size_t(worst - values.begin());
    return s;
}

void printStats(const char* what, const Stats& s) {
    std::printf("  %-28s median %7.1f us   p95 %7.1f us   worst %8.1f us (frame %zu)\n", what, s.median * 1e6,
                s.p95 * 1e6, s.worst * 1e6, s.worstAt);
}

// One launch of the application with the bot, up to the first frame of a
// started run.
class Session {
public:
    explicit Session(uint64_t seed) : game_(seed) {
        bot_.attach();
        ve::Director* director = ve::Director::getInstance();
        for (int i = 0; i < kLaunchFrames && !(run() && run()->started()); ++i) director->step(kFrame);
    }
    ~Session() { bot_.detach(); }

    static GameScene* run() { return bench::GameSession::run(); }
    bool started() const { return game_.started(); }
    int taps() const { return bot_.taps(); }

private:
    bench::GameSession game_;
    Bot bot_;
};

// What the first pass saw, frame by frame.
struct Profile {
    std::vector<double> update, bare, frame;
    // Game-thread allocations of the whole frame (engine and update), split.
    std::vector<unsigned long long> quiet, spawning;
    unsigned long long quietInUpdate = 0;  // of the quiet frames' allocations, in the gameplay update
    std::size_t quietTold = 0;             // quiet frames with a tap or a report to the scene
    unsigned long long quietToldAllocations = 0;
    std::vector<std::size_t> firstAllocatingQuiet;
    unsigned long long otherThreads = 0;   // every other thread, over the level
    int kills = 0;
    bool completed = false;
};

int reportsOf(const GameScene& scene) {
    int n = 0;
    for (int r = 0; r < static_cast<int>(GameplayReport::count); ++r) n += scene.reported(GameplayReport(r));
    return n;
}

bool profileLevel(Profile& p) {
    Session session(kSeed);
    if (!session.started()) return false;
    ve::RefPtr<GameScene> scene(Session::run());
    ve::RefPtr<Gameplayb2d> layer(scene->gameplay());
    if (!layer->isScheduled(kLoopKey)) {
        std::printf("the gameplay loop is not scheduled as \"%s\": cannot take it apart\n", kLoopKey);
        return false;
    }
    layer->unschedule(kLoopKey);
    ve::Director* director = ve::Director::getInstance();
    const std::vector<std::size_t> traced = framesToTrace();

    const unsigned long long allBefore = bench::allAllocationCount();
    unsigned long long ownBefore = bench::allocationCount();
    for (int i = 0; i < kLevelFrames && !scene->reported(GameplayReport::level_completed); ++i) {
        const std::size_t nodesBefore = ve::Node::getConstructedCount();
        const int reportsBefore = reportsOf(*scene);
        const int sitesBefore = bench::gSiteCount;
        const int bodiesBefore = layer->getWorld()->GetBodyCount();
        const int tapsBefore = session.taps();
        const unsigned long long a0 = bench::allocationCount();
        const bool recording = std::getenv("VELVO_BENCH_ALLOCATION_SITES") != nullptr;
        bench::recordAllocations(recording, std::size_t(i));
        const double t0 = threadSeconds();
        director->step(kFrame);
        const double t1 = threadSeconds();
        const unsigned long long stepAllocations = bench::allocationCount() - a0;
        bench::recordAllocations(false);

        // The state the update is about to step, copied and stepped alone.
        // Its allocations are the bench's, not the game's.
        const unsigned long long c0 = bench::allocationCount();
        {
            std::unique_ptr<b2World> copy = copyWorld(*layer->getWorld(), layer.get());
            copy->Step(kFrame, 12, 8);
            const double b0 = threadSeconds();
            copy->Step(kFrame, 12, 8);
            p.bare.push_back(threadSeconds() - b0);
        }
        const unsigned long long copying = bench::allocationCount() - c0;

        const unsigned long long a1 = bench::allocationCount();
        gTracing = std::find(traced.begin(), traced.end(), std::size_t(i)) != traced.end();
        bench::recordAllocations(recording, std::size_t(i));
        const double t2 = threadSeconds();
        layer->gameplay_update(kFrame);
        // In the game the update runs inside the director's frame, before the
        // store's commit of that frame's changes: committed here, the changes
        // the update made count in its own frame, not in the next one.
        ve::UserDefault::getInstance()->commit();
        const double t3 = threadSeconds();
        bench::recordAllocations(false);
        gTracing = false;
        const unsigned long long loop = bench::allocationCount() - a1;
        p.update.push_back(t3 - t2);
        p.frame.push_back((t1 - t0) + (t3 - t2));
        ownBefore += copying;

        // A frame spawns when it makes a node or a body. A tap or a report to
        // the scene (a hit, a coin picked up, the score) spawns nothing by
        // itself: such frames stay quiet unless they make something.
        const bool spawned = ve::Node::getConstructedCount() != nodesBefore ||
                             layer->getWorld()->GetBodyCount() > bodiesBefore;
        const bool told = session.taps() != tapsBefore || reportsOf(*scene) != reportsBefore;
        (spawned ? p.spawning : p.quiet).push_back(stepAllocations + loop);
        if (!spawned && told) {
            ++p.quietTold;
            p.quietToldAllocations += stepAllocations + loop;
        }
        // Only the sites of quiet frames are kept.
        if (spawned) bench::gSiteCount = std::min(bench::gSiteCount, sitesBefore);
        if (!spawned) {
            p.quietInUpdate += loop;
            if (stepAllocations + loop > 0 && p.firstAllocatingQuiet.size() < 8)
                p.firstAllocatingQuiet.push_back(p.update.size() - 1);
        }
    }
    p.otherThreads = (bench::allAllocationCount() - allBefore) - (bench::allocationCount() - ownBefore);
    p.kills = layer->kills;
    p.completed = scene->reported(GameplayReport::level_completed) > 0;
    return true;
}

// The whole frame with nothing taken apart, no renderer: the pace of play.
bool paceLevel(int& frames, double& seconds, bool& completed) {
    Session session(kSeed);
    if (!session.started()) return false;
    ve::RefPtr<GameScene> scene(Session::run());
    ve::Director* director = ve::Director::getInstance();
    frames = 0;
    const double t0 = threadSeconds();
    while (frames < kLevelFrames && !scene->reported(GameplayReport::level_completed)) {
        director->step(kFrame);
        ++frames;
    }
    seconds = threadSeconds() - t0;
    completed = scene->reported(GameplayReport::level_completed) > 0;
    return true;
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

struct Tally {
    unsigned long long total = 0, most = 0, median = 0;
    std::size_t allocating = 0;
    double mean = 0;
};

Tally tallyOf(std::vector<unsigned long long> perFrame) {
    Tally t;
    if (perFrame.empty()) return t;
    for (unsigned long long n : perFrame) {
        t.total += n;
        t.most = std::max(t.most, n);
        t.allocating += n > 0;
    }
    t.mean = double(t.total) / double(perFrame.size());
    std::sort(perFrame.begin(), perFrame.end());
    t.median = perFrame[perFrame.size() / 2];
    return t;
}

} // namespace

int main() {
    Profile p;
    if (!profileLevel(p)) {
        std::printf("the bot did not get into a run\n");
        return 1;
    }
    int paceFrames = 0;
    double paceSeconds = 0;
    bool paceCompleted = false;
    if (!paceLevel(paceFrames, paceSeconds, paceCompleted)) return 1;

    const Stats update = statsOf(p.update), bare = statsOf(p.bare), frame = statsOf(p.frame);
    std::printf("gameplay level: seed %" PRIu64 ", level index 0, %zu frames (%.1f s of play), %d kills, %s\n",
                kSeed, p.update.size(), double(p.update.size()) * kFrame, p.kills,
                p.completed ? "level completed" : "level NOT completed");
    printStats("gameplay update", update);
    printStats("bare Box2D step, same world", bare);
    printStats("whole frame (engine + update)", frame);
    const double ratio = bare.median > 0 ? update.median / bare.median : 0;
    std::printf("  update / bare step (medians)  %.2f   target <= %.1f: %s\n", ratio, kRatioTarget,
                verdict(ratio <= kRatioTarget));
    const double pace = paceSeconds > 0 ? double(paceFrames) * kFrame / paceSeconds : 0;
    std::printf("  level at %.0f x real time (%d frames in %.3f s of CPU, %s)   target >= %.0f: %s\n", pace,
                paceFrames, paceSeconds, paceCompleted ? "completed" : "NOT completed", kPaceTarget,
                verdict(pace >= kPaceTarget));
    const Tally quiet = tallyOf(p.quiet), spawning = tallyOf(p.spawning);
    std::printf("  game-thread heap allocations (malloc, new), whole frames:\n");
    std::printf("    frames spawning nothing  %5zu frames, %6llu allocations in %zu of them (%llu in the gameplay "
                "update), most in one %llu   target 0: %s\n",
                p.quiet.size(), quiet.total, quiet.allocating, p.quietInUpdate, quiet.most, verdict(quiet.total == 0));
    std::printf("      of them with a tap or a report to the scene: %zu frames, %llu allocations\n", p.quietTold,
                p.quietToldAllocations);
    std::printf("    frames spawning          %5zu frames, %6llu allocations, median %llu, mean %.1f, most %llu\n",
                p.spawning.size(), spawning.total, spawning.median, spawning.mean, spawning.most);
    std::printf("    the whole level          %5zu frames, %6llu allocations, %.1f a frame; other threads %llu\n",
                p.quiet.size() + p.spawning.size(), quiet.total + spawning.total,
                double(quiet.total + spawning.total) / double(std::max<std::size_t>(1, p.quiet.size() + p.spawning.size())),
                p.otherThreads);
    bench::printAllocationSites();
    if (!p.firstAllocatingQuiet.empty()) {
        std::printf("    first such frames:");
        for (std::size_t f : p.firstAllocatingQuiet) std::printf(" %zu", f);
        std::printf("\n");
    }
    return 0;
}
