// The background file writer: the order its writes go out in, what coalesces,
// what a reader sees while a write waits, and a forked child's own writer.
#include "engine/platform_testing.h"

#include <filesystem>
#include <map>
#include <thread>
#include <utility>

#include "engine/platform/FileWriter.h"
#include "engine/platform/StoreText.h"

using velvo_test::readFile;
using velvo_test::WriteLog;

namespace {

using FileWriterTest = velvo_test::EngineServicesTest;

ve::FileWriter& writer() { return ve::FileWriter::forThisProcess(); }
ve::UserDefault& store() { return *ve::UserDefault::getInstance(); }

// While the writer is held in a write, a document is saved twice, the store
// commits twice, the document once more and a second document once: each run
// of hand-overs to one file is one write of its newest contents, and the runs
// go out in the order they were handed (the store's coins between the two
// saves of the document), never an older text after a newer one.
TEST_F(FileWriterTest, HandOversGoOutInTheirOrderAndRepeatsOfOneFileCoalesce) {
    const std::string document = inFolder("document"), other = inFolder("other");
    const std::string storeFile = inFolder("UserDefault.xml");
    store().getIntegerForKey("coins");  // loaded before the hold: the load waits for the store's writes
    WriteLog log(/*closed=*/true);
    writer().writeText(document, "d0");
    ASSERT_TRUE(log.waitForWrites(1)) << "the first text is written at once";

    writer().writeText(document, "d1");
    writer().writeText(document, "d2");
    store().setIntegerForKey("coins", 1);
    store().commit();
    store().setIntegerForKey("coins", 2);
    store().commit();
    writer().writeText(document, "d3");
    writer().writeText(other, "o1");
    std::string pending;
    EXPECT_TRUE(writer().pendingText(document, pending));
    EXPECT_EQ(pending, "d3") << "a reader sees the newest text while it waits";
    EXPECT_EQ(readFile(document), "") << "nothing lands while the writer is held";

    log.open();
    ASSERT_TRUE(writer().flushAll());
    EXPECT_FALSE(writer().pendingText(document, pending));
    EXPECT_FALSE(writer().isPending(storeFile));

    const std::vector<std::pair<std::string, std::string>> expected = {
        {document, "d0"}, {document, "d2"}, {storeFile, "2"}, {document, "d3"}, {other, "o1"}};
    const std::vector<WriteLog::Write> writes = log.writes();
    ASSERT_EQ(writes.size(), expected.size());
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE("write " + std::to_string(i));
        EXPECT_EQ(writes[i].path, expected[i].first);
        EXPECT_NE(writes[i].thread, std::this_thread::get_id()) << "a write on the caller's thread";
        if (writes[i].path != storeFile) {
            EXPECT_EQ(writes[i].contents, expected[i].second);
            continue;
        }
        std::map<std::string, std::string> values;
        std::string why;
        ASSERT_TRUE(ve::parseStore(writes[i].contents, values, why)) << why;
        EXPECT_EQ(values["coins"], expected[i].second) << "both commits in one write";
    }
    EXPECT_EQ(readFile(document), "d3");
    EXPECT_EQ(readFile(other), "o1");
}

// A child forked while the parent's writer is in the middle of a write has a
// writer of its own: its saves reach the disk although the parent's thread
// does not exist there.
TEST_F(FileWriterTest, AForkedChildWritesThroughAWriterOfItsOwn) {
    const std::string parentFile = inFolder("parent"), childFile = inFolder("child");
    WriteLog log(/*closed=*/true);
    writer().writeText(parentFile, "parent");
    ASSERT_TRUE(log.waitForWrites(1));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ve::FileUtils::getInstance()->observeWritesForTests(nullptr);  // the hold is the parent's
        writer().writeText(childFile, "child");
        ::_exit(writer().flushAll() ? 0 : 1);
    }
    int status = -1;
    const bool ended = velvo_test::waitForChild(child, status);
    log.open();
    ASSERT_TRUE(ended) << "the child waited on its parent's writer";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(childFile), "child");
    ASSERT_TRUE(writer().flushAll());
    EXPECT_EQ(readFile(parentFile), "parent");
}

// Pictures are written once: the writer forgets each once it is on disk and
// no flush waits for it (a flush waiting through the write is answered, not
// left with a file gone), and keeps one whose write failed until it lands.
TEST_F(FileWriterTest, FilesWrittenOnceAreForgottenOnceOnDiskAndKeptWhileTheyFail) {
    const std::size_t known = writer().fileCount();
    const std::vector<std::string> pictures = {inFolder("a.png"), inFolder("b.png"), inFolder("c.png")};
    {
        WriteLog log(/*closed=*/true);
        for (const std::string& path : pictures) writer().writeOnce(path, "bytes of " + path);
        ASSERT_TRUE(log.waitForWrites(1));
        EXPECT_EQ(writer().fileCount(), known + pictures.size()) << "known while on their way";
        bool waited = false;
        std::thread flusher([&] { waited = writer().flush(pictures[1]); });
        log.open();
        flusher.join();
        EXPECT_TRUE(waited);
    }
    ASSERT_TRUE(writer().flushAll());
    for (const std::string& path : pictures) EXPECT_EQ(readFile(path), "bytes of " + path);
    EXPECT_EQ(writer().fileCount(), known);
    EXPECT_TRUE(writer().flush(pictures[0])) << "a file forgotten is on disk";

    const std::string folder = inFolder("later"), late = folder + "/d.png";
    writer().writeOnce(late, "late");
    EXPECT_FALSE(writer().flush(late)) << "its folder does not exist yet";
    EXPECT_EQ(writer().fileCount(), known + 1) << "a failed picture is kept to try again";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    EXPECT_TRUE(writer().flush(late));
    EXPECT_EQ(readFile(late), "late");
    EXPECT_EQ(writer().fileCount(), known);
}

} // namespace
