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

constexpr const char* kChildFolderVar = "VELVO_KILL_CHILD_DIR";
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
    void startIn(const std::string& folder, uint64_t seed) {
        videos_ = 0;
        startApp(seed, folder, {});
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

// The child: plays until killed, reporting each frame as "@@ <frame> <phase>"
// on the descriptor it was given. It spins both spins but leaves the OK
// button alone, so the machine stays open until the kill.
class RewardsKillChild : public MachineRun {};

TEST_F(RewardsKillChild, DISABLED_PlaysTheMachineUntilKilled) {
    const char* folder = std::getenv(kChildFolderVar);
    const char* fd = std::getenv(kChildFdVar);
    const char* seed = std::getenv(kChildSeedVar);
    ASSERT_TRUE(folder && fd && seed) << "run by RewardsKill only";
    const int out = std::atoi(fd);
    startIn(folder, std::strtoull(seed, nullptr, 10));
    int frame = 0;
    bool sawMachine = false;
    until(
        [&] {
            watchVideos();
            // The child never ends the machine itself: a kill after both
            // spins finds it kept with both prizes paid.
            if (BonusMachineLayer* m = run() ? run()->bonusMachineLayer() : nullptr)
                if (m->getOkButton()->isVisible()) bot.settings().leave_rewards = false;
            const char now = phase();
            sawMachine = sawMachine || now == 'M' || now == 'S';
            const std::string line = "@@ " + std::to_string(++frame) + " " + now + "\n";
            if (::write(out, line.data(), line.size()) < 0) return true;
            return sawMachine && now == '-';
        },
        kMachineFrames);
    const std::string done = "@@ done\n";
    (void)::write(out, done.data(), done.size());
}

class RewardsKill : public MachineRun {
protected:
    struct Child {
        pid_t pid = -1;
        int out = -1;
    };

    // The player's data before the child starts: a completed list 1, no coins.
    static void seedFolder(const std::string& folder) {
        ve::FileUtils::getInstance()->setWritablePath(folder);
        ve::UserDefault::reset();
        ShopManager::getInstance()->preload();
        writeBlackList({{20000, true}, {20006, true}, {20031, true}}, 1);
        ve::UserDefault::getInstance()->flush();
        ve::UserDefault::reset();
    }

    static Child spawnChild(const std::string& folder, uint64_t seed) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return {};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(std::string(kChildFolderVar) + "=" + folder);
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
        velvo_test::TempFolder folder;
        seedFolder(folder.path());
        const uint64_t seed = kSeed + uint64_t(i);
        Child child = spawnChild(folder.path(), seed);
        ASSERT_GT(child.pid, 0) << "could not start the child";
        const int target = std::uniform_int_distribution<int>(0, kSpinWindowFrames)(random);
        const int micros = std::uniform_int_distribution<int>(0, 400)(random);
        const char lastPhase = killDuringSpins(child, target, micros);

        // What the dead process left on disk.
        ve::FileUtils::getInstance()->setWritablePath(folder.path());
        ve::UserDefault::reset();
        ShopManager::getInstance()->preload();
        const std::optional<PendingBonusMachine> left = PendingBonusMachine::load();
        std::vector<BONUS_INF0> paid;
        if (left) {
            const auto& prizes = left->outcome.prizes;
            if (left->free_paid) paid.push_back(prizes.at(left->outcome.free_index));
            if (left->video_paid) paid.push_back(prizes.at(left->outcome.video_index));
            EXPECT_EQ(ShopManager::getInstance()->get_current_blacklist_num(), 2) << "a kept machine's list moved on";
            kept[std::string(left->free_paid ? "free paid" : "nothing paid") +
                 (left->video_earned ? (left->video_paid ? ", video paid" : ", video owed") : "")]++;
        } else {
            kept[std::string("no machine kept (last seen '") + lastPhase + "')"]++;
        }
        EXPECT_EQ(Game::getCoins(), coinsOf(paid)) << "coins on disk match the spins marked paid";

        // The next launch brings the machine back (or the completed list)
        // and the bot plays it to its end.
        startIn(folder.path(), seed + 1000);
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
            if (p.type == BONUS_INF0::kGun) EXPECT_TRUE(ShopManager::getInstance()->is_item_purchased(p.gun));
            if (p.type == BONUS_INF0::kOutfit) EXPECT_TRUE(ShopManager::getInstance()->is_item_purchased(p.outfit));
        }
        const auto owned = ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_ALL);
        EXPECT_EQ(std::set<SHOP_ITEM>(owned.begin(), owned.end()).size(), owned.size());
        EXPECT_FALSE(PendingBonusMachine::load());
        EXPECT_EQ(ShopManager::getInstance()->get_current_blacklist_num(), 2);
        shutDown();
    }
    std::string summary;
    for (const auto& [state, count] : kept) summary += "  " + state + ": " + std::to_string(count) + "\n";
    std::printf("what %d kills left behind:\n%s", kKills, summary.c_str());
    EXPECT_GT(kept.size(), 1u) << "the kills all fell at one stage of the machine";
}

} // namespace
} // namespace e2e
