// The main scene's steady frames and the launch of the whole program.
//
//   BM_MenuFrame        one frame of the menu (loading screen gone, the tap
//                       label blinking), drawn into the counting backend as
//                       the headless player draws it;
//   BM_RunMotionFrame   one frame of a started run with the HUD up, the gun
//                       sweeping and nobody tapping: plain motion;
//   BM_LaunchToMenu     the velvo binary started headless and run up to the
//                       frame that first draws the main scene, every asset of
//                       the second launch stage loaded, until the process has
//                       exited (wall time, and the child's CPU time, which a
//                       busy machine disturbs less; a fresh data folder each
//                       time).
//
// Counters: allocs_per_frame (heap allocations of the game thread; target 0
// for both steady frames) with objects_made_or_freed over the same frames
// (0 for a steady frame) and, for the launch, the frame it stops at and the
// fastest, median and worst launch in milliseconds (target <= 80 ms).
// A bench, not a test: it reports and never fails.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/render/NullRenderer.h"
#include "gameplay/Gameplayb2d.h"
#include "scenes/HudLayer.h"
#include "scenes/LoadingLayer.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/GameSession.h"

extern char** environ;

namespace {

constexpr uint64_t kSeed = 20240611;
constexpr float kFrame = bench::GameSession::kFrame;
constexpr int kSettleFrames = 4 * 60;  // past the loading screen's 3 s

ve::Director* director() { return ve::Director::getInstance(); }

bool loadingShown(GameScene* scene) {
    for (ve::Node* child : scene->overlay()->getChildren())
        if (dynamic_cast<LoadingLayer*>(child)) return true;
    return false;
}

void tapToStart() {
    const ve::Size size = director()->getWinSize();
    ve::EventDispatcher* events = director()->getEventDispatcher();
    events->dispatchTouchBegan(0, {size.width * 0.5f, size.height * 0.4f});
    events->dispatchTouchEnded(0, {size.width * 0.5f, size.height * 0.4f});
}

// Steps the frames of the benchmark's loop into the counting backend and
// reports their allocations.
// The first drawn frame is not counted: labels make their pictures when they
// are first drawn.
void measureFrames(benchmark::State& state) {
    ve::NullRenderer renderer(ve::Size(450, 800));
    director()->setRenderer(&renderer);
    director()->step(kFrame);
    const std::size_t live = ve::Ref::liveCount();
    const unsigned long long before = bench::allocationCount();
    for (auto _ : state) director()->step(kFrame);
    state.counters["allocs_per_frame"] = double(bench::allocationCount() - before) / double(state.iterations());
    state.counters["objects_made_or_freed"] = double(ve::Ref::liveCount()) - double(live);
    director()->setRenderer(nullptr);
}

// The main scene of a fresh launch on its bare menu (loading screen gone),
// or null with the benchmark skipped.
GameScene* bareMenu(benchmark::State& state) {
    GameScene* scene = bench::GameSession::run();
    if (!scene) {
        state.SkipWithError("no main scene");
        return nullptr;
    }
    for (int i = 0; i < kSettleFrames; ++i) director()->step(kFrame);
    if (loadingShown(scene) || scene->started()) {
        state.SkipWithError("not on the bare menu");
        return nullptr;
    }
    return scene;
}

void BM_MenuFrame(benchmark::State& state) {
    bench::GameSession session(kSeed);
    if (bareMenu(state)) measureFrames(state);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_RunMotionFrame(benchmark::State& state) {
    bench::GameSession session(kSeed);
    GameScene* scene = bareMenu(state);
    if (!scene) return;
    tapToStart();
    Gameplayb2d* g = scene->gameplay();
    // The first climb, the enemy's walk-in, then the sweep alone.
    for (int i = 0; i < 10 * 60 && !(g->aiming && !g->moving && !g->firing); ++i) director()->step(kFrame);
    // Until the arrival's effects have gone: two seconds without an object
    // made or freed.
    for (int quiet = 0, i = 0; quiet < 120 && i < 20 * 60; ++i) {
        const std::size_t live = ve::Ref::liveCount();
        director()->step(kFrame);
        quiet = ve::Ref::liveCount() == live ? quiet + 1 : 0;
    }
    if (!scene->started() || !g->aiming || g->moving || g->game_over) {
        state.SkipWithError("the run did not reach its first turn");
        return;
    }
    measureFrames(state);
}
BENCHMARK(BM_RunMotionFrame)->Unit(benchmark::kMicrosecond);

std::string velvoBinary() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "velvo").string();
}

// Runs velvo with `args` and waits for it; false when it could not start or
// failed. `cpuSeconds`: the child's user and system time.
bool runVelvo(const std::vector<std::string>& args, const std::string& dataFolder, double& cpuSeconds) {
    std::vector<std::string> env = {"VELVO_DATA_DIR=" + dataFolder, "VELVO_AUDIO=silent",
                                    "VELVO_TIME_URLS=https://127.0.0.1:9/,https://127.0.0.1:9/"};
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("VELVO_", 0) != 0) env.push_back(entry);
    }
    std::vector<char*> argv, envp;
    const std::string binary = velvoBinary();
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_LaunchToMenu(benchmark::State& state) {
    const int frames = bench::GameSession(kSeed).firstSceneFrame();
    if (frames <= 0) {
        state.SkipWithError("the main scene never ran");
        return;
    }
    const std::vector<std::string> args = {"--headless", "--seed", "1", "--frames", std::to_string(frames)};
    std::vector<double> millis, cpuMillis;
    for (auto _ : state) {
        state.PauseTiming();
        std::string folder = (std::filesystem::temp_directory_path() / "velvo-bench-launch-XXXXXX").string();
        if (!::mkdtemp(folder.data())) {
            state.SkipWithError("no temporary folder");
            return;
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        double cpu = 0;
        const bool ok = runVelvo(args, folder, cpu);
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("velvo failed");
            return;
        }
        millis.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        cpuMillis.push_back(cpu * 1e3);
    }
    std::sort(millis.begin(), millis.end());
    state.counters["frames"] = frames;
    state.counters["fastest_ms"] = millis.front();
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["worst_ms"] = millis.back();
    std::sort(cpuMillis.begin(), cpuMillis.end());
    state.counters["cpu_median_ms"] = cpuMillis[cpuMillis.size() / 2];
}
BENCHMARK(BM_LaunchToMenu)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
