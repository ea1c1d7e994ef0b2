// The bonus machine survives the process being killed: a child process plays
// a completed black list's machine with the bot and is killed with SIGKILL at
// a random moment of its spins; the data it leaves must hold each prize paid
// at most once and consistent with the kept machine, and the next launch must
// bring the machine back and pay what is left, so that in the end every spin
// was paid exactly once.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "progression/PendingBonusMachine.h"
#include "progression/black_list_seed.h"
#include "scenes/rewards/BonusMachine.h"
#include "scenes/rewards/BonusMachineLayer.h"

extern char** environ;

namespace e2e {
namespace {

using progression_test::writeBlackList;

constexpr const char* kChildFdVar = "VELVO_KILL_CHILD_FD";
constexpr const char* kChildSeedVar = "VELVO_KILL_CHILD_SEED";
constexpr int kKills = 30;
// Frames from the first spinning frame to the end of the video spin, about.
constexpr int kSpinWindowFrames = 680;
constexpr int kMachineFrames = 60 * kFramesPerSecond;

int coinsOf(const std::vector<BONUS_INF0>& prizes) {
    int coins = 0;
    for (const BONUS_INF0& p : prizes) coins += p.type == BONUS_INF0::kCoins ? p.coins : 0;
    return coins;
}

// Plays the machine and delivers every rewarded video asked for as watched.
class MachineRun : public RunTest {
protected:
    void watchVideos() {
        const int asked = device().count("showHeyzapVideoAdWithCallBack");
        if (asked > videos_) {
            videos_ = asked;
            PlatformManager::heyzapVideoCompleted("video", WATCH_VIDEO_STATE_WATCHED);
        }
    }
    // A launch whose data `before` writes (see startApp), a video always
    // available, and a bot that leaves the menu alone.
    void startWith(uint64_t seed, const std::function<void()>& before) {
        videos_ = 0;
        startApp(seed, before);
        device().videoAvailable = true;
        bot.settings().start_runs = false;
    }
    static char phase() {
        GameScene* main = run();
        if (!main) return '-';
        if (BonusMachineLayer* m = main->bonusMachineLayer())
            return m->getMachine() && m->getMachine()->isSpinning() ? 'S' : 'M';
        return main->bossListLayer() ? 'L' : '-';
    }

private:
    int videos_ = 0;
};

// The child: in its own fresh folder, a completed list 1 and no coins; it
// reports the folder as "@@ folder <path>", then each frame as
// "@@ <frame> <phase>" on the descriptor it was given, and plays until
// killed. It spins both spins but leaves the OK button alone, so the machine
// stays open until the kill.
class RewardsKillChild : public MachineRun {};

TEST_F(RewardsKillChild, DISABLED_PlaysTheMachineUntilKilled) {
    const char* fd = std::getenv(kChildFdVar);
    const char* seed = std::getenv(kChildSeedVar);
    ASSERT_TRUE(fd && seed) << "run by RewardsKill only";
    const int out = std::atoi(fd);
    auto say = [out](const std::string& line) { return ::write(out, line.data(), line.size()) >= 0; };
    startWith(std::strtoull(seed, nullptr, 10), [&] {
        writeBlackList({{20000, true}, {20006, true}, {20031, true}}, 1);
        say("@@ folder " + folderPath() + "\n");
    });
    int frame = 0;
    bool sawMachine = false;
    until(
        [&] {
            watchVideos();
            if (BonusMachineLayer* m = run() ? run()->bonusMachineLayer() : nullptr)
                if (m->getOkButton()->isVisible()) bot.settings().leave_rewards = false;
            const char now = phase();
            sawMachine = sawMachine || now == 'M' || now == 'S';
            if (!say("@@ " + std::to_string(++frame) + " " + now + "\n")) return true;
            // Still sixteen times a device's pace, but slow enough that the
            // store's writer (which coalesces by the clock on the wall) keeps
            // up as it does on a device, so kills find paid spins on disk too.
            if (sawMachine) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return sawMachine && now == '-';
        },
        kMachineFrames);
    say("@@ done\n");
}

class RewardsKill : public MachineRun {
protected:
    struct Child {
        pid_t pid = -1;
        int out = -1;
        std::string folder;  // the child's writable folder, once it said
    };

    // What the dead child left, copied into the writable folder of this
    // launch and read as a launch reads it.
    static void takeOver(const std::string& childFolder, const std::string& ours) {
        velvo_test::waitForFileWrites();  // this launch's own first saves land before, not on top
        for (const auto& entry : std::filesystem::directory_iterator(childFolder))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), ours + entry.path().filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
        ve::UserDefault::reset();
        ShopManager::getInstance()->preload();
    }

    static Child spawnChild(uint64_t seed) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return {};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(std::string(kChildFdVar) + "=" + std::to_string(pipeFds[1]));
        env.push_back(std::string(kChildSeedVar) + "=" + std::to_string(seed));
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/self/exe";
        std::string filter = "--gtest_filter=RewardsKillChild.*";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        Child child;
        if (posix_spawn(&child.pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) child.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        child.out = pipeFds[0];
        return child;
    }

    // Reads the child's frames until `target` frames after its first spinning
    // one, then kills it `micros` later. Answers the phase it last reported.
    static char killDuringSpins(Child& child, int target, int micros) {
        std::string pending;
        int firstSpin = -1;
        char last = '?';
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        bool reached = false;
        while (!reached && std::chrono::steady_clock::now() < deadline) {
            pollfd p{child.out, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(child.out, buffer, sizeof buffer);
            if (n <= 0) break;  // the child is gone
            pending.append(buffer, size_t(n));
            for (std::size_t end; !reached && (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line == "@@ done") {
                    reached = true;
                    break;
                }
                if (line.rfind("@@ folder ", 0) == 0) {
                    child.folder = line.substr(10);
                    continue;
                }
                int frame = 0;
                char now = '?';
                if (std::sscanf(line.c_str(), "@@ %d %c", &frame, &now) != 2) continue;
                last = now;
                if (firstSpin < 0 && now == 'S') firstSpin = frame;
                reached = firstSpin >= 0 && frame >= firstSpin + target;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ::close(child.out);
        return last;
    }
};

TEST_F(RewardsKill, EveryPrizeIsPaidOnceWhateverMomentTheProcessDies) {
    std::mt19937 random(20240611);
    std::map<std::string, int> kept;  // what the kills left, for the record
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        const uint64_t seed = kSeed + uint64_t(i);
        Child child = spawnChild(seed);
        ASSERT_GT(child.pid, 0) << "could not start the child";
        const int target = std::uniform_int_distribution<int>(0, kSpinWindowFrames)(random);
        const int micros = std::uniform_int_distribution<int>(0, 400)(random);
        const char lastPhase = killDuringSpins(child, target, micros);
        ASSERT_FALSE(child.folder.empty()) << "the child never said where its data is";

        // What the dead process left on disk, read by the next launch, which
        // brings the machine back (or the completed list) for the bot to play
        // to its end.
        std::optional<PendingBonusMachine> left;
        int coinsLeft = -1;
        startWith(seed + 1000, [&] {
            takeOver(child.folder, folderPath());
            left = PendingBonusMachine::load();
            coinsLeft = Game::getCoins();
        });
        std::filesystem::remove_all(child.folder);
        std::vector<BONUS_INF0> paid;
        if (left) {
            const auto& prizes = left->outcome.prizes;
            if (left->free_paid) paid.push_back(prizes.at(left->outcome.free_index));
            if (left->video_paid) paid.push_back(prizes.at(left->outcome.video_index));
            EXPECT_EQ(left->list, 2) << "a kept machine's list moved on";
            kept[std::string(left->free_paid ? "free paid" : "nothing paid") +
                 (left->video_earned ? (left->video_paid ? ", video paid" : ", video owed") : "")]++;
        } else {
            kept[std::string("no machine kept (last seen '") + lastPhase + "')"]++;
        }
        EXPECT_EQ(coinsLeft, coinsOf(paid)) << "coins on disk match the spins marked paid";

        ASSERT_TRUE(until([&] { return run() && run()->bonusMachineLayer(); }, kLaunchFrames))
            << "no machine after the relaunch";
        BonusMachineLayer* machine = run()->bonusMachineLayer();
        if (left) {
            EXPECT_EQ(machine->getPrizes(), std::vector<BONUS_INF0>(left->outcome.prizes.begin(), left->outcome.prizes.end()))
                << "the same machine comes back";
        }
        const std::vector<BONUS_INF0> won = {machine->getPrizes().at(machine->getFreeIndex()),
                                             machine->getPrizes().at(machine->getVideoIndex())};
        ve::RefPtr<GameScene> shown(run());
        ASSERT_TRUE(until(
            [&] {
                watchVideos();
                return run() && run() != shown.get() && run()->prepared();
            },
            kMachineFrames))
            << "the machine did not end after the relaunch";
        EXPECT_EQ(Game::getCoins(), coinsOf(won)) << "both spins paid, each once";
        for (const BONUS_INF0& p : won) {
            if (p.type == BONUS_INF0::kGun) {
                EXPECT_TRUE(ShopManager::getInstance()->is_item_purchased(p.gun));
            }
            if (p.type == BONUS_INF0::kOutfit) {
                EXPECT_TRUE(ShopManager::getInstance()->is_item_purchased(p.outfit));
            }
        }
        const auto owned = ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_ALL);
        EXPECT_EQ(std::set<SHOP_ITEM>(owned.begin(), owned.end()).size(), owned.size());
        EXPECT_FALSE(PendingBonusMachine::load());
        EXPECT_EQ(ShopManager::getInstance()->get_current_blacklist_num(), 2);
        shutDown();
    }
    std::string summary;
    for (const auto& [state, count] : kept) summary += "  " + state + ": " + std::to_string(count) + "\n";
    // Where the kills fell depends on the writer's pace; for the record only.
    std::printf("what %d kills left behind:\n%s", kKills, summary.c_str());
}

} // namespace
} // namespace e2e
