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
//   - the heap allocations of every frame, and which frames spawned nothing
//     (no object was made or freed, no tap).
// Then the same level again with nothing taken apart, for the pace of the
// whole simulation against real time.
//
// Targets: median update within 1.3 × the bare step; a level at 200 × real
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
#include "platform/ScriptedNativeHelper.h"
#include "progression/SPWorldTime.h"
#include "progression/ShopManager.h"
#include "scenes/RunScene.h"

#include "bench/support/AllocationCounter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr uint64_t kSeed = 20240611;
constexpr int kLaunchFrames = 600;
constexpr int kLevelFrames = 60 * 240;
constexpr const char* kLoopKey = "gameplay_update";
constexpr double kRatioTarget = 1.3;
constexpr double kPaceTarget = 200;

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

// One launch of the application with the bot, from a fresh writable folder,
// up to the first frame of a started run.
class Session {
public:
    explicit Session(uint64_t seed) {
        folder_ = (std::filesystem::temp_directory_path() / "velvo-bench-level-XXXXXX").string();
        if (!::mkdtemp(folder_.data())) std::abort();
        ve::FileUtils* files = ve::FileUtils::getInstance();
        files->setWritablePath(folder_ + "/");
        files->setResourceRoots({VELVO_DEFAULT_RESOURCES});
        files->setSearchPaths({});
        ve::UserDefault::reset();
        ve::AudioEngine::setBackend(ve::AudioEngine::Backend::Silent);
        ve::AudioEngine::destroyInstance();
        ShopManager::getInstance()->preload();
        Game* game = Game::getInstance();
        game->setGameScoreOnGameOver(0);
        game->setHeadShotsOnGameOver(0);
        game->setKilled_enemies_count_before_gameover(0);
        PlatformManager::setNativeHelper(std::make_shared<ScriptedNativeHelper>());
        SPWorldTimeRequest::setEndpoints({"https://127.0.0.1:9/", "https://127.0.0.1:9/"});
        SpaceDirector::destroyInstance();
        ve::Director* director = ve::Director::getInstance();
        director->setRenderer(nullptr);
        director->setContentScaleFactor(1);
        director->setFrameSize({450, 800});
        ve::Random::seed(seed);
        app_ = std::make_unique<AppDelegate>();
        app_->applicationDidFinishLaunching();
        // Network time sends its (refused) requests at the second launch stage
        // and retries them on threads of its own, whose allocations would land
        // in random frames: once they have answered it is stopped, before the
        // bot starts to play.
        for (int i = 0; i < kLaunchFrames; ++i) {
            director->step(kFrame);
            if (app_->didRunSecondStage() && ve::HttpClient::getInstance()->pendingCount() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        SPWorldTime::getInstance()->resetForTests();
        bot_.attach();
        for (int i = 0; i < kLaunchFrames && !(run() && run()->started()); ++i) director->step(kFrame);
    }

    ~Session() {
        bot_.detach();
        ve::Director::getInstance()->end();
        app_.reset();
        SPWorldTime::getInstance()->resetForTests();
        PlatformManager::setNativeHelper(nullptr);
        ve::UserDefault::reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static RunScene* run() { return RunScene::find(ve::Director::getInstance()->getRunningScene()); }
    bool started() const { return run() && run()->started(); }
    int taps() const { return bot_.taps(); }

private:
    std::string folder_;
    std::unique_ptr<AppDelegate> app_;
    Bot bot_;
};

// What the first pass saw, frame by frame.
struct Profile {
    std::vector<double> update, bare, frame;
    std::size_t quietFrames = 0, quietFramesAllocating = 0;
    unsigned long long quietLoopAllocations = 0;  // in the gameplay update
    unsigned long long quietStepAllocations = 0;  // in the rest of the engine's frame
    std::vector<std::size_t> firstAllocatingQuiet;
    int kills = 0;
    bool completed = false;
};

int reportsOf(const RunScene& scene) {
    int n = 0;
    for (int r = 0; r < static_cast<int>(GameplayReport::count); ++r) n += scene.reported(GameplayReport(r));
    return n;
}

bool profileLevel(Profile& p) {
    Session session(kSeed);
    if (!session.started()) return false;
    ve::RefPtr<RunScene> scene(Session::run());
    ve::RefPtr<Gameplayb2d> layer(scene->gameplay());
    if (!layer->isScheduled(kLoopKey)) {
        std::printf("the gameplay loop is not scheduled as \"%s\": cannot take it apart\n", kLoopKey);
        return false;
    }
    layer->unschedule(kLoopKey);
    ve::Director* director = ve::Director::getInstance();
    const std::vector<std::size_t> traced = framesToTrace();

    for (int i = 0; i < kLevelFrames && !scene->reported(GameplayReport::level_completed); ++i) {
        const std::size_t liveBefore = ve::Ref::liveCount();
        const int tapsBefore = session.taps();
        const int reportsBefore = reportsOf(*scene);
        const unsigned long long a0 = bench::allocationCount();
        const double t0 = threadSeconds();
        director->step(kFrame);
        const double t1 = threadSeconds();
        const unsigned long long stepAllocations = bench::allocationCount() - a0;

        // The state the update is about to step, copied and stepped alone.
        {
            std::unique_ptr<b2World> copy = copyWorld(*layer->getWorld(), layer.get());
            copy->Step(kFrame, 12, 8);
            const double b0 = threadSeconds();
            copy->Step(kFrame, 12, 8);
            p.bare.push_back(threadSeconds() - b0);
        }

        const unsigned long long a1 = bench::allocationCount();
        gTracing = std::find(traced.begin(), traced.end(), std::size_t(i)) != traced.end();
        const double t2 = threadSeconds();
        layer->gameplay_update(kFrame);
        const double t3 = threadSeconds();
        gTracing = false;
        const unsigned long long a2 = bench::allocationCount();
        p.update.push_back(t3 - t2);
        p.frame.push_back((t1 - t0) + (t3 - t2));

        // Nothing made or freed, no tap and nothing to tell the scene (no hit,
        // no coin picked up): a frame of plain motion.
        if (ve::Ref::liveCount() == liveBefore && session.taps() == tapsBefore && reportsOf(*scene) == reportsBefore) {
            const unsigned long long loop = a2 - a1;
            ++p.quietFrames;
            p.quietLoopAllocations += loop;
            p.quietStepAllocations += stepAllocations;
            if (loop > 0) {
                ++p.quietFramesAllocating;
                if (p.firstAllocatingQuiet.size() < 8) p.firstAllocatingQuiet.push_back(p.update.size() - 1);
            }
        }
    }
    p.kills = layer->kills;
    p.completed = scene->reported(GameplayReport::level_completed) > 0;
    return true;
}

// The whole frame with nothing taken apart, no renderer: the pace of play.
bool paceLevel(int& frames, double& seconds, bool& completed) {
    Session session(kSeed);
    if (!session.started()) return false;
    ve::RefPtr<RunScene> scene(Session::run());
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
    std::printf("  frames of plain motion: %zu; heap allocations in their update: %llu in %zu frames   "
                "target 0: %s\n",
                p.quietFrames, p.quietLoopAllocations, p.quietFramesAllocating,
                verdict(p.quietLoopAllocations == 0));
    std::printf("    (the rest of the engine's frame allocated %llu times in those frames)\n", p.quietStepAllocations);
    if (!p.firstAllocatingQuiet.empty()) {
        std::printf("    first such frames:");
        for (std::size_t f : p.firstAllocatingQuiet) std::printf(" %zu", f);
        std::printf("\n");
    }
    return 0;
}
