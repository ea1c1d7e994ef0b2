// The settings store: values, persistence, unreadable files and kills during writes.
#include "engine/platform_testing.h"

#include <cerrno>
#include <mutex>

#include "engine/base/Director.h"

using velvo_test::LogCapture;
using velvo_test::readFile;
using velvo_test::writeFile;

namespace {

using SettingsStore = velvo_test::EngineServicesTest;

// The instance is fetched on every call rather than kept, because reopen() resets it in the middle
// of a test.
ve::UserDefault& store() { return *ve::UserDefault::getInstance(); }

// Drops what is in memory so the next access reads the file again.
void reopen() { ve::UserDefault::reset(); }

TEST_F(SettingsStore, ValuesSurviveAFlushAndAReload) {
    store().setBoolForKey("sound", true);
    store().setBoolForKey("music", false);
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would not be an int expression.
    store().setIntegerForKey("coins", -2147483647 - 1);
    store().setIntegerForKey("best", 2147483647);
    // 0.1 has no exact binary form, so it comes back equal only if enough digits are saved. The
    // tiny value below is about the smallest normal float and would turn into zero if written with
    // a fixed number of decimals.
    store().setFloatForKey("volume", 0.1f);
    store().setFloatForKey("tiny", 1.17549435e-38f);
    ASSERT_TRUE(store().isDirty());
    ASSERT_TRUE(store().flush());
    EXPECT_FALSE(store().isDirty());
    // Without this the reads below would be answered from memory and prove nothing about the file.
    reopen();
    EXPECT_TRUE(store().getBoolForKey("sound"));
    // The default is the opposite of the stored value, so a lost entry would show up as true.
    EXPECT_FALSE(store().getBoolForKey("music", true));
    EXPECT_EQ(store().getIntegerForKey("coins"), -2147483647 - 1);
    EXPECT_EQ(store().getIntegerForKey("best"), 2147483647);
    EXPECT_EQ(store().getFloatForKey("volume"), 0.1f) << "floats come back exactly";
    EXPECT_EQ(store().getFloatForKey("tiny"), 1.17549435e-38f);
}

TEST_F(SettingsStore, AnyTextComesBackAsItWent) {
    // The texts aim at what XML tends to change or cannot hold: outer spaces, line ends, markup
    // characters and control bytes. Each is used both as a value and as a key, since the two may
    // be escaped in different places.
    const std::string texts[] = {"",          " ",          "  lead and trail  ", "\n",       "\r\n",
                                 "a\tb",      "<&>\"'",     "\x01\x1f\x7f",       "\xc3\xa9t\xc3\xa9",
                                 "]]>",       "KAKAKA",     std::string(5000, 'z')};
    int n = 0;
    for (const std::string& text : texts) {
        store().setStringForKey("key " + std::to_string(n), text);
        store().setStringForKey(text.empty() ? "(empty key)" : text, "as key");
        ++n;
    }
    ASSERT_TRUE(store().flush());
    reopen();
    n = 0;
    for (const std::string& text : texts) {
        // The default differs from all the texts, so a lost entry is not mistaken for the empty
        // one.
        EXPECT_EQ(store().getStringForKey("key " + std::to_string(n), "default"), text) << n;
        EXPECT_EQ(store().getStringForKey(text.empty() ? "(empty key)" : text), "as key") << n;
        ++n;
    }
}

TEST_F(SettingsStore, AbsentKeysGiveDefaultsAndPresentOnesNever) {
    EXPECT_FALSE(store().hasKey("k"));
    EXPECT_EQ(store().getIntegerForKey("k", 42), 42);
    EXPECT_EQ(store().getStringForKey("k", "d"), "d");
    EXPECT_TRUE(store().getBoolForKey("k", true));
    EXPECT_FALSE(store().isDirty()) << "reading writes nothing";
    store().setStringForKey("k", "");
    EXPECT_TRUE(store().hasKey("k"));
    EXPECT_EQ(store().getStringForKey("k", "d"), "") << "an empty value is a value";
    // The default stands in only for an absent key. This key is present with empty text, which
    // converts to 0 rather than giving 42.
    EXPECT_EQ(store().getIntegerForKey("k", 42), 0);
    store().deleteValueForKey("k");
    EXPECT_FALSE(store().hasKey("k"));
    EXPECT_EQ(store().getIntegerForKey("k", 42), 42);
}

TEST_F(SettingsStore, OnlyRealChangesMakeTheStoreDirty) {
    store().setIntegerForKey("a", 1);
    ASSERT_TRUE(store().flush());
    const std::string path = inFolder("UserDefault.xml");
    const std::string written = readFile(path);
    // Storing the value already held and deleting an absent key must both leave the store clean,
    // so that they cause no write.
    store().setIntegerForKey("a", 1);
    store().deleteValueForKey("never there");
    EXPECT_FALSE(store().isDirty());
    EXPECT_TRUE(store().flush());
    EXPECT_EQ(readFile(path), written);
    // Removing an existing key is a real change and has to reach the file, otherwise the key would
    // return with the next load.
    store().deleteValueForKey("a");
    EXPECT_TRUE(store().isDirty());
    ASSERT_TRUE(store().flush());
    reopen();
    EXPECT_FALSE(store().hasKey("a"));
}

TEST_F(SettingsStore, NothingReachesTheDiskBeforeAFlush) {
    store().setIntegerForKey("a", 1);
    EXPECT_FALSE(std::filesystem::exists(inFolder("UserDefault.xml")));
    // The reset throws unsaved changes away instead of flushing them. No frame is stepped either,
    // so nothing has been committed for writing.
    reopen();
    EXPECT_FALSE(store().hasKey("a"));
}

TEST_F(SettingsStore, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string path = inFolder("UserDefault.xml");
    // Two of these contain a readable entry a=1. It must not be picked out of a file that is
    // refused as a whole, which the check that "a" is absent confirms.
    const std::string cases[] = {
        "",                                                                   // zero bytes
        "<?xml version=\"1.0\"?><settings><entry key=\"a\" value=\"1\"/><ent",  // cut off mid-write
        "\x89PNG\r\n\x1a\n binary junk",
        "<?xml version=\"1.0\"?><other><entry key=\"a\" value=\"1\"/></other>",  // not a store
        "<settings><entry value=\"orphan\"/></settings>",
    };
    for (const std::string& contents : cases) {
        SCOPED_TRACE(contents);
        // The kept file of the previous case has to go, or this one would be stored under a
        // numbered name instead of .corrupt.
        std::filesystem::remove_all(inFolder(""));
        std::filesystem::create_directories(inFolder(""));
        writeFile(path, contents);
        reopen();
        // The file is read at the first use of the store after a reset, so a capture placed here
        // still sees the message.
        LogCapture log;
        EXPECT_FALSE(store().hasKey("a"));
        EXPECT_EQ(log.lines.size(), 1u) << log.all();
        EXPECT_EQ(readFile(path + ".corrupt"), contents) << "the unreadable file is kept byte for byte";
        EXPECT_FALSE(std::filesystem::exists(path));
        store().setIntegerForKey("a", 7);
        ASSERT_TRUE(store().flush());
        reopen();
        EXPECT_EQ(store().getIntegerForKey("a"), 7);
        // The path was free again after the move, so the flush created a new file there.
        EXPECT_EQ(readFile(path + ".corrupt"), contents) << "a new store does not touch the kept file";
    }
}

TEST_F(SettingsStore, FailedFlushStaysDirtyLogsOnceAndRetries) {
    store().setIntegerForKey("a", 1);
    const std::string path = inFolder("UserDefault.xml");
    // A folder with something inside cannot be replaced by a rename, so every flush fails until it
    // is removed.
    std::filesystem::create_directories(path + "/blocker");  // the file's place is taken
    LogCapture log;
    EXPECT_FALSE(store().flush());
    EXPECT_FALSE(store().flush());
    EXPECT_TRUE(store().isDirty());
    // Two flushes failed for the same lasting reason and share one message; otherwise repeated
    // attempts would fill the log.
    EXPECT_EQ(log.countContaining("not written"), 1u) << log.all();
    std::filesystem::remove_all(path);
    // The change is still held in memory, so this flush writes it without the value being set
    // again.
    EXPECT_TRUE(store().flush());
    EXPECT_FALSE(store().isDirty());
    reopen();
    EXPECT_EQ(store().getIntegerForKey("a"), 1);
}

// A child writes generation g into every key and flushes, again and again, and
// is killed at random moments. A torn file (some keys of one generation, some of
// another), a lost flush or an unreadable file is a failure.
TEST_F(SettingsStore, KillDuringFlushLeavesTheOldOrTheNewCompleteState) {
    constexpr int kKeys = 60;
    auto key = [](int i) { return "key_" + std::to_string(i); };
    // The generation leads the text and the key number decides the length and letter: generation
    // 7, key 2 gives "7:" and 42 times c. The filler of all 60 values comes to 4170 characters.
    auto value = [](long generation, int i) {
        // Long values make the file span several disk blocks.
        return std::to_string(generation) + ":" + std::string(40 + i, 'a' + i % 26);
    };
    // An empty store also reports generation -1, so the first round already has to show a
    // completed write.
    long previous = -1;
    velvo_test::killAtRandomMoments(
        50,
        [&](int progress) {
            // The child must continue from what is on disk, not from values its process already
            // holds in memory.
            ve::UserDefault::reset();
            long generation = store().getIntegerForKey("generation", -1) + 1;
            for (;; ++generation) {
                store().setIntegerForKey("generation", static_cast<int>(generation));
                for (int i = 0; i < kKeys; ++i) store().setStringForKey(key(i), value(generation, i));
                // _exit ends the child at once, without running exit handlers or destructors that
                // belong to the test process.
                if (!store().flush()) ::_exit(2);
                // Progress is reported only after flush has returned. A kill between the two
                // leaves a file one generation newer than the last report, which is why the check
                // accepts lastFlushed + 1.
                velvo_test::reportProgress(progress, generation);
            }
        },
        [&](int round, long lastFlushed) {
            SCOPED_TRACE("round " + std::to_string(round));
            reopen();
            // Set up before the first read, so that a complaint about a damaged file would be
            // caught.
            LogCapture log;
            long generation = store().getIntegerForKey("generation", -1);
            EXPECT_TRUE(log.lines.empty()) << log.all();
            EXPECT_FALSE(std::filesystem::exists(inFolder("UserDefault.xml.corrupt")));
            // The last completed flush is on disk; the one in progress may have landed too.
            EXPECT_TRUE(generation == lastFlushed || generation == lastFlushed + 1)
                << "stored " << generation << ", last flushed " << lastFlushed;
            // Every round must get further than the one before; a file that fell back to an older
            // state would fail here.
            EXPECT_GT(generation, previous);
            // All keys are compared with the one generation read above, so a single key left from
            // another generation reveals a torn file.
            for (int i = 0; i < kKeys; ++i) ASSERT_EQ(store().getStringForKey(key(i)), value(generation, i)) << i;
            previous = generation;
        });
}

// Waits (10 s at most) for the writer thread to have everything on disk.
bool writerCaughtUp() {
    // The steady clock is not moved by changes to the system time, so the limit holds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (store().isDirty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A full disk, through the file layer's seam: the write fails, the store
// stays dirty, and its writer tries again by itself once there is room.
TEST_F(SettingsStore, AFullDiskIsRetriedByTheWriterUntilItFreesUp) {
    store().setIntegerForKey("coins", 10);
    ASSERT_TRUE(store().flush());
    LogCapture log;
    // The failure is tied to this file name and to an error number, and passing 0 for the same
    // name lifts it again.
    ve::FileUtils::getInstance()->injectWriteFailureForTests("UserDefault.xml", ENOSPC);
    store().setIntegerForKey("coins", 11);
    EXPECT_FALSE(store().flush());
    EXPECT_TRUE(store().isDirty());
    EXPECT_EQ(log.countContaining("No space left"), 1u) << log.all();
    ve::FileUtils::getInstance()->injectWriteFailureForTests("UserDefault.xml", 0);
    // No flush is called after the failure is lifted, so the store can only become clean through
    // its own writer.
    ASSERT_TRUE(writerCaughtUp()) << "the writer never wrote again";
    // The recovery is logged once, as the counterpart of the single failure message.
    EXPECT_EQ(log.countContaining("written again"), 1u) << log.all();
    reopen();
    EXPECT_EQ(store().getIntegerForKey("coins"), 11);
}

// Frames only commit: every write happens on the writer's thread, changes of
// consecutive frames go out together, and the last frame's state lands.
TEST_F(SettingsStore, FramesCommitAndTheWriterThreadWritesCoalesced) {
    // The observer may run on the writer's thread while the list belongs to this one, so each
    // access to it takes the lock.
    std::mutex mutex;
    std::vector<std::thread::id> writers;
    ve::FileUtils::getInstance()->observeWritesForTests([&](const std::string&, const std::string&) {
        std::lock_guard<std::mutex> lock(mutex);
        writers.push_back(std::this_thread::get_id());
    });
    ve::Director* director = ve::Director::getInstance();
    for (int frame = 1; frame <= 100; ++frame) {
        store().setIntegerForKey("coins", frame);
        // Stepping the director stands for a game frame and is what hands the change over; the
        // test never calls flush itself.
        director->step(1.0f / 60.0f);
    }
    ASSERT_TRUE(writerCaughtUp());
    // The observer refers to local variables, so it is removed before they go out of scope, and
    // only after the writer has finished with them.
    ve::FileUtils::getInstance()->observeWritesForTests(nullptr);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_FALSE(writers.empty());
    for (std::thread::id id : writers) EXPECT_NE(id, std::this_thread::get_id()) << "a write on the game thread";
    EXPECT_LT(writers.size(), 50u) << "a hundred quick frames are not a hundred writes";
    reopen();
    EXPECT_EQ(store().getIntegerForKey("coins"), 100);
}

} // namespace
