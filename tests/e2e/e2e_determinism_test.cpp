// A run is a function of its seed and its taps: repeated, slowed down by a
// stalling real clock or peppered with taps the game must ignore, it comes
// out the same frame by frame. The command-line player agrees across
// processes.
#include <cstdio>
#include <filesystem>
#include <regex>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "e2e/e2e_fixture.h"
#include "engine/render/SdlRenderer.h"

namespace e2e {
namespace {

// Long enough for the first level, its boss, the next scene and its first kills.
constexpr int kTracedFrames = 1500;

class Replays : public RunTest {
protected:
    struct Played {
        std::vector<FrameTrace> frames;
        RunTally tally;
    };

    // Launches with `seed` and plays kTracedFrames frames, calling
    // `beforeFrame` (may be empty) before each.
    Played play(uint64_t seed, const std::function<void(int)>& beforeFrame = {}) {
        Played played;
        launch(seed);
        for (int i = 0; i < kTracedFrames; ++i) {
            if (beforeFrame) beforeFrame(i);
            frame();
            played.frames.push_back(traceNow());
        }
        played.tally = run()->tally();
        shutDown();
        return played;
    }

    // The first frame at which two plays part, or -1.
    static int firstDifference(const Played& a, const Played& b) {
        for (std::size_t i = 0; i < a.frames.size() && i < b.frames.size(); ++i)
            if (!(a.frames[i] == b.frames[i])) return int(i);
        return a.frames.size() == b.frames.size() ? -1 : int(std::min(a.frames.size(), b.frames.size()));
    }

    static void expectSame(const Played& a, const Played& b) {
        const int at = firstDifference(a, b);
        EXPECT_EQ(at, -1) << "the plays part at frame " << at << ": " << a.frames[at] << " against " << b.frames[at];
        EXPECT_EQ(a.tally.score, b.tally.score);
        EXPECT_EQ(a.tally.kills, b.tally.kills);
        EXPECT_EQ(a.tally.head_shots, b.tally.head_shots);
        EXPECT_EQ(a.tally.coins, b.tally.coins);
        EXPECT_EQ(a.tally.levels_completed, b.tally.levels_completed);
    }
};

TEST_F(Replays, TheSameSeedAndTapsPlayTheSameRun) {
    const Played first = play(kSeed);
    const Played second = play(kSeed);
    ASSERT_GE(first.tally.levels_completed, 1) << "the traced stretch should cover a whole level";
    expectSame(first, second);

    // And the seed matters: another one plays another run.
    const Played other = play(kSeed + 1);
    EXPECT_NE(firstDifference(first, other), -1);
}

TEST_F(Replays, AStallingRealClockChangesNothing) {
    const Played steady = play(kSeed);
    // Every tenth frame takes longer than a frame interval of real time.
    const Played stalled = play(kSeed, [](int i) {
        if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    });
    expectSame(steady, stalled);
}

TEST_F(Replays, TapsWhileClimbingOrWhileShotsFlyChangeNothing) {
    struct Look {
        std::size_t shots;
        int pending, score;
        bool firing, moving, aiming;
        float gun;
        bool operator==(const Look&) const = default;
    };
    auto look = [] {
        Gameplayb2d* g = gameplay();
        return Look{g->player_shots.size(), g->shots_pending, g->getScore(), g->firing, g->moving, g->aiming,
                    g->player->weapon ? g->player->weapon->getRotation() : 0.0f};
    };

    const Played plain = play(kSeed);
    int climbingTaps = 0, inFlightTaps = 0;
    const Played tapped = play(kSeed, [&](int) {
        Gameplayb2d* g = gameplay();
        if (!g || !g->player || !g->camera_follow || g->game_over) return;
        const bool climbing = g->moving;
        const bool inFlight = g->firing && !g->player_shots.empty();
        if (!climbing && !inFlight) return;
        const Look before = look();
        Bot::tapAt(Bot::tapPoint());
        EXPECT_TRUE(look() == before) << (climbing ? "a tap while climbing" : "a tap while shots fly")
                                      << " changed the turn";
        climbingTaps += climbing;
        inFlightTaps += inFlight && !climbing;
    });
    ASSERT_GT(climbingTaps, 0);
    ASSERT_GT(inFlightTaps, 0);
    expectSame(plain, tapped);
}

// Drawing reads the scene and never writes what the game plays with: a run
// drawn into the software surface every frame is the run never drawn at all,
// frame by frame, down to every body of the world.
TEST_F(Replays, DrawingEveryFrameChangesNothing) {
    // Where each body stands and whether it sleeps, folded into one number.
    auto worldDigest = [] {
        uint64_t digest = 1469598103934665603ull;
        auto fold = [&digest](const void* bytes, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i) digest = (digest ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211ull;
        };
        Gameplayb2d* g = gameplay();
        for (b2Body* b = g ? g->getWorld()->GetBodyList() : nullptr; b; b = b->GetNext()) {
            const b2Transform xf = b->GetTransform();
            const bool awake = b->IsAwake();
            fold(&xf, sizeof xf);
            fold(&awake, sizeof awake);
        }
        return digest;
    };
    // From the launch on, the start-up screen and the menu included.
    auto playWith = [&](ve::Renderer* renderer, std::vector<uint64_t>& digests) {
        // Set at each frame: the launch's service reset clears the renderer.
        Played played = play(kSeed, [&](int) {
            director()->setRenderer(renderer);
            digests.push_back(worldDigest());
        });
        director()->setRenderer(nullptr);
        return played;
    };

    std::vector<uint64_t> undrawnWorld, drawnWorld;
    const Played undrawn = playWith(nullptr, undrawnWorld);
    auto surface = ve::SurfaceRenderer::create(225, 400);
    ASSERT_NE(surface, nullptr);
    const Played drawn = playWith(surface.get(), drawnWorld);
    EXPECT_GT(surface->getTotalDrawCalls(), std::size_t(kTracedFrames)) << "the drawn run was drawn";

    ASSERT_GE(undrawn.tally.levels_completed, 1);
    expectSame(undrawn, drawn);
    ASSERT_EQ(undrawnWorld.size(), drawnWorld.size());
    const auto parted = std::mismatch(undrawnWorld.begin(), undrawnWorld.end(), drawnWorld.begin());
    EXPECT_EQ(parted.first, undrawnWorld.end())
        << "the worlds part at frame " << (parted.first - undrawnWorld.begin());
}

// ---- the command-line player ----------------------------------------------

struct Command {
    std::string output;  // standard output
    std::string log;     // standard error: the engine's log lines
    int status = -1;
};

// `environment`: extra VAR=value words before the command. The data folder
// also receives the log.
Command runVelvo(const std::string& data, const std::string& arguments, const std::string& environment = "") {
    const std::string logFile = data + "velvo.log";
    const std::string line = environment + " VELVO_DATA_DIR='" + data +
                             "' VELVO_AUDIO=silent VELVO_TIME_URLS='https://127.0.0.1:9/,https://127.0.0.1:9/' '" +
                             VELVO_BINARY_DIR + "/velvo' " + arguments + " 2>'" + logFile + "'";
    Command result;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    result.status = ::pclose(pipe);
    if (FILE* log = std::fopen(logFile.c_str(), "r")) {
        while (std::fgets(buffer, sizeof buffer, log)) result.log += buffer;
        std::fclose(log);
    }
    return result;
}

TEST(CommandLine, AutoplayPrintsTheSameSummaryForTheSameSeedAndWritesScreenshots) {
    velvo_test::TempFolder first, second, shots;
    const std::string args = "--headless --autoplay --seed 7 --frames 1200";
    const Command a = runVelvo(first.path(), args + " --screenshots '" + shots.path() + "' --every 600");
    const Command b = runVelvo(second.path(), args);
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;

    const std::regex summary(
        "autoplay: levels (\\d+), kills (\\d+), head shots (\\d+), score (\\d+), best (\\d+), coins (\\d+), "
        "runs (\\d+), game overs (\\d+), continues (\\d+), frames 1200\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(a.output, m, summary)) << a.output;
    EXPECT_GE(std::stoi(m[1]), 1) << "twenty seconds are enough for the first level";
    EXPECT_GE(std::stoi(m[2]), 5);
    EXPECT_EQ(a.output, b.output) << "screenshots or not, the same seed plays the same run";
    EXPECT_EQ(a.log.find("missing file"), std::string::npos) << a.log;

    for (const char* name : {"frame_000600.png", "frame_001200.png"})
        EXPECT_GT(std::filesystem::file_size(shots.path() + name), 1000u) << name;
}

// The window's loop steps by the real clock (catching up after stalls); the
// run it plays is the one the headless loop plays as fast as it can.
TEST(CommandLine, TheWindowPlaysTheSameRunAsHeadless) {
    velvo_test::TempFolder windowed, headless;
    const std::string args = "--autoplay --seed 7 --frames 360";
    const Command w = runVelvo(windowed.path(), args, "SDL_VIDEODRIVER=dummy");
    if (w.status != 0 && w.output.empty()) GTEST_SKIP() << "no window could be opened here";
    const Command h = runVelvo(headless.path(), "--headless " + args);
    ASSERT_EQ(h.status, 0) << h.output;
    EXPECT_TRUE(std::regex_search(h.output, std::regex("kills [1-9]"))) << "six seconds see a kill: " << h.output;
    EXPECT_EQ(w.output, h.output);
}

} // namespace
} // namespace e2e
