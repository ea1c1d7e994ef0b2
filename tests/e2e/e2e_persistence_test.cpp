// The player's data across real launches of the command-line player: a
// relative data folder, a second copy on the same folder, bot-played games
// killed at random moments, and the bot that loses on purpose.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform_testing.h"
#include "progression/ShopManager.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using velvo_test::LogCapture;
using velvo_test::TempFolder;

// A running `velvo` in `workingFolder`, its log in `logFile`. The data folder
// comes from `dataDir` as given (relative or not).
class Velvo {
public:
    Velvo(const std::string& workingFolder, const std::string& dataDir, const std::vector<std::string>& arguments,
          const std::string& logFile, const std::string& outputFile = "/dev/null") {
        std::vector<std::string> env = {"VELVO_DATA_DIR=" + dataDir, "VELVO_AUDIO=silent",
                                        "VELVO_TIME_URLS=https://127.0.0.1:9/,https://127.0.0.1:9/"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("VELVO_", 0) != 0) env.push_back(entry);
        }
        std::vector<std::string> args = {std::string(VELVO_BINARY_DIR) + "/velvo"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    bool started() const { return pid_ > 0; }
    // The exit status, or -1 when it did not exit normally.
    int wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    ~Velvo() { kill(); }

private:
    pid_t pid_ = -1;
};

// What the player would lose: read back with the game's own code from
// `folder`, which this process holds only while reading.
struct Saved {
    int sessions = 0, coins = 0, level = 0;
    std::set<int> owned;
    std::string problems;  // log lines of the load, and any kept unreadable files
};

Saved readSaved(const std::string& folder) {
    Saved saved;
    LogCapture log;
    ve::FileUtils::getInstance()->setWritablePath(folder);
    ve::UserDefault::reset();
    SPUserDefault* store = SPUserDefault::getInstance();
    saved.sessions = store->getIntegerForKey("Ses", 0);
    saved.coins = Game::getCoins();
    saved.level = Game::getLevelIndex();
    ShopManager::getInstance()->preload();
    for (SHOP_ITEM item : ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_ALL))
        saved.owned.insert(int(item));
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".corrupt") != std::string::npos)
            saved.problems += "kept as unreadable: " + entry.path().filename().string() + "\n";
    // The reading itself writes nothing back (defaults are not stored here),
    // and what loading the record saved lands before the folder is let go.
    velvo_test::waitForFileWrites();
    ve::UserDefault::reset();
    ve::FileUtils::getInstance()->setWritablePath("");
    saved.problems += log.all();
    return saved;
}

TEST(Persistence, ARelativeDataFolderKeepsEverythingAcrossLaunches) {
    TempFolder work;
    const std::string log = work.path() + "velvo.log";
    const std::vector<std::string> play = {"--headless", "--autoplay", "--seed", "5", "--frames", "900"};
    {
        Velvo first(work.path(), "data", play, log);
        ASSERT_TRUE(first.started());
        ASSERT_EQ(first.wait(), 0) << velvo_test::readFile(log);
    }
    const std::string data = work.path() + "data/";
    const Saved afterFirst = readSaved(data);
    EXPECT_EQ(afterFirst.sessions, 1);
    EXPECT_GT(afterFirst.coins, 0) << "the bot collects coins in fifteen seconds";
    {
        Velvo second(work.path(), "data", play, log);
        ASSERT_EQ(second.wait(), 0) << velvo_test::readFile(log);
    }
    const Saved afterSecond = readSaved(data);
    EXPECT_EQ(afterSecond.sessions, 2) << "the second launch found the first one's store";
    EXPECT_GT(afterSecond.coins, afterFirst.coins);
    EXPECT_TRUE(std::includes(afterSecond.owned.begin(), afterSecond.owned.end(), afterFirst.owned.begin(),
                              afterFirst.owned.end()));
    EXPECT_EQ(afterSecond.problems, "");
    EXPECT_FALSE(fs::exists(work.path() + "UserDefault.xml")) << "nothing lands beside the data folder";
}

TEST(Persistence, ASecondCopyOnTheSameFolderSaysSoAndSavesNothing) {
    TempFolder work, data;
    // This process is the first copy: it holds the folder.
    ve::FileUtils::getInstance()->setWritablePath(data.path());
    ASSERT_TRUE(ve::FileUtils::getInstance()->ownsWritableFolder());
    const std::string log = work.path() + "second.log";
    {
        Velvo second(work.path(), data.path(), {"--headless", "--autoplay", "--seed", "5", "--frames", "600"}, log);
        ASSERT_EQ(second.wait(), 0) << velvo_test::readFile(log);
    }
    ve::FileUtils::getInstance()->setWritablePath("");
    const std::string text = velvo_test::readFile(log);
    EXPECT_NE(text.find("is in use by another running copy of the game; this copy runs without saving"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("rename"), std::string::npos) << text;
    EXPECT_EQ(velvo_test::listFolder(data.path()), std::vector<std::string>{}) << "the second copy wrote nothing";
}

// A bot-played game on one folder, killed at random moments and started again
// fifty times. After each kill every file reads, nothing is kept as unreadable,
// and coins, level and owned items never go back: the game only adds to them,
// so whatever reached the disk is at least what the previous launch found.
TEST(Persistence, KilledGamesNeverLoseSavedProgress) {
    TempFolder work, data;
    const std::string log = work.path() + "velvo.log";
    std::mt19937 random(20261225u);
    std::uniform_int_distribution<int> lifeMillis(30, 1500);
    Saved previous = readSaved(data.path());
    const Saved first = previous;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            Velvo game(work.path(), data.path(),
                       {"--headless", "--autoplay", "--seed", std::to_string(round + 1), "--frames", "10000000"}, log);
            ASSERT_TRUE(game.started());
            std::this_thread::sleep_for(std::chrono::milliseconds(lifeMillis(random)));
            game.kill();
        }
        const Saved now = readSaved(data.path());
        ASSERT_EQ(now.problems, "");
        EXPECT_GE(now.sessions, previous.sessions);
        EXPECT_GE(now.coins, previous.coins);
        EXPECT_GE(now.level, previous.level);
        EXPECT_TRUE(std::includes(now.owned.begin(), now.owned.end(), previous.owned.begin(), previous.owned.end()))
            << "an owned item went missing";
        previous = now;
    }
    EXPECT_GT(previous.sessions, 25) << "most launches got as far as saving";
    EXPECT_GT(previous.coins, first.coins) << "the games made progress to lose";
    const std::string text = velvo_test::readFile(log);
    EXPECT_EQ(text.find("not written"), std::string::npos) << text;
    EXPECT_EQ(text.find("unreadable"), std::string::npos) << text;
}

// A bot that misses on purpose (--bot-miss) loses runs, so continue offers
// and game overs are played; a chance of 0 plays the plain run.
TEST(Persistence, ALosingBotPlaysGameOversAndAZeroChanceChangesNothing) {
    TempFolder work;
    auto play = [&](const std::string& miss) {
        TempFolder data;
        const std::string out = work.path() + "out" + miss;
        std::vector<std::string> args = {"--headless", "--autoplay", "--seed", "3", "--frames", "3600"};
        if (!miss.empty()) args.insert(args.end(), {"--bot-miss", miss});
        {
            // The child's standard output is the summary line.
            Velvo run(work.path(), data.path(), args, work.path() + "log", out);
            EXPECT_EQ(run.wait(), 0);
        }
        return velvo_test::readFile(out);
    };
    const std::string plain = play(""), zero = play("0"), losing = play("0.5");
    EXPECT_EQ(zero, plain);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(losing, m, std::regex("runs (\\d+), game overs (\\d+)"))) << losing;
    EXPECT_GE(std::stoi(m[2]), 2) << losing;
    EXPECT_GT(std::stoi(m[1]), 2) << losing;
}

} // namespace
