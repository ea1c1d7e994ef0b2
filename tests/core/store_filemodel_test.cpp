// JSON documents in files of their own: creation, round trips, unreadable files
// and kills during save().
#include "engine/platform_testing.h"

#include <cerrno>
#include <cstdlib>
#include <functional>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/AppDelegate.h"
#include "core/SPEncryption.h"
#include "core/SPFileModel.h"

using velvo_test::LogCapture;
using velvo_test::readFile;
using velvo_test::writeFile;

namespace {

// Only the files the test makes are in the folder.
class FileModel : public velvo_test::GameServicesTest {
protected:
    // Without the shop's reload no other document lands in the folder, which the tests comparing
    // the whole folder listing depend on.
    velvo_test::ServiceOptions serviceOptions() const override {
        velvo_test::ServiceOptions options;
        options.reloadShop = false;
        return options;
    }
};

const char* const kName = "nokhnkidpa8qli17";

// A preloaded model owned by the returned handle.
ve::RefPtr<SPFileModel> openModel(const std::string& name, bool scrambled) {
    // A new model starts with one reference and the handle adds its own, so the release() below
    // brings the count from two to one. Without it the model would outlive its handle.
    ve::RefPtr<SPFileModel> model(new SPFileModel(name, scrambled));
    model->release();  // the handle holds the only reference
    model->preload();
    return model;
}

// The text is copied into the returned string before the buffer that GetString() points into goes
// away.
std::string compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

TEST_F(FileModel, WithoutANameNothingIsReadOrWritten) {
    LogCapture log;
    ve::RefPtr<SPFileModel> model = openModel("", true);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Yo forgot to set file name"});
    // The document is not an object here, so member calls such as AddMember() must not be made on
    // a model without a name.
    EXPECT_FALSE(model->getDocument().IsObject());
    model->save();
    EXPECT_EQ(velvo_test::listFolder(folderPath()), std::vector<std::string>{});
}

TEST_F(FileModel, FirstLoadCreatesAnEmptyObjectFile) {
    struct Case {
        bool scrambled;
        std::string fileText;
    } cases[] = {{false, "{}"}, {true, SPEncryption::encryptString("{}")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scrambled);
        // Both cases use the same name, so the file of the first must go, or the second would load
        // it instead of creating its own.
        std::filesystem::remove(inFolder(kName));
        LogCapture log;
        ve::RefPtr<SPFileModel> model = openModel(kName, c.scrambled);
        EXPECT_TRUE(log.lines.empty()) << log.all();
        EXPECT_EQ(model->getFilePath(), inFolder(kName));
        EXPECT_TRUE(model->getDocument().IsObject());
        EXPECT_EQ(model->getDocument().MemberCount(), 0u);
        // preload() only hands the new file to the writer; it can be read from disk once the
        // writer is done.
        ASSERT_TRUE(velvo_test::waitForFileWrites());
        EXPECT_EQ(readFile(inFolder(kName)), c.fileText);
    }
    EXPECT_EQ(velvo_test::listFolder(folderPath()), std::vector<std::string>{kName}) << "no temporary left";
}

TEST_F(FileModel, SavedDocumentsLoadBackAsTheyWere) {
    for (bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled);
        std::filesystem::remove(inFolder(kName));
        {
            ve::RefPtr<SPFileModel> model = openModel(kName, scrambled);
            rapidjson::Document& doc = model->getDocument();
            auto& alloc = model->getAllocator();
            rapidjson::Value owned(rapidjson::kArrayType);
            // Values added to the document must use its own allocator, since their memory has to
            // last as long as the document does.
            for (int id : {3, 17, 10004}) owned.PushBack(id, alloc);
            // AddMember() moves the value into the document and leaves the local one null, so it
            // cannot be used again afterwards.
            doc.AddMember("owned", owned, alloc);
            doc.AddMember("coins", 123456, alloc);
            doc.AddMember("name", rapidjson::Value("caf\xc3\xa9 \"quoted\"", alloc), alloc);
            rapidjson::Value level(rapidjson::kObjectType);
            level.AddMember("stars", 2.5, alloc);
            doc.AddMember("level", level, alloc);
            model->save();
        }
        ASSERT_TRUE(velvo_test::waitForFileWrites()) << "the writer keeps what a document that went handed it";
        const std::string file = readFile(inFolder(kName));
        const std::string json = scrambled ? SPEncryption::decryptString(file) : file;
        EXPECT_EQ(json, "{\"owned\":[3,17,10004],\"coins\":123456,\"name\":\"caf\\u00E9 \\\"quoted\\\"\","
                        "\"level\":{\"stars\":2.5}}")
            << "compact JSON, letters outside ASCII escaped so a scrambled file stays readable";
        LogCapture log;
        ve::RefPtr<SPFileModel> again = openModel(kName, scrambled);
        EXPECT_TRUE(log.lines.empty()) << log.all();
        const rapidjson::Document& doc = again->getDocument();
        EXPECT_EQ(compact(doc["owned"]), "[3,17,10004]");
        EXPECT_EQ(doc["coins"].GetInt(), 123456);
        EXPECT_STREQ(doc["name"].GetString(), "caf\xc3\xa9 \"quoted\"");
        EXPECT_EQ(doc["level"]["stars"].GetDouble(), 2.5);
    }
}

// Every kind of damage takes the same way: the file is set aside with ".corrupt" added to its
// name, two lines are logged and the model starts from an empty object that can be used and saved
// as usual.
TEST_F(FileModel, UnreadableFileLoadsAsEmptyObjectAndIsKeptAside) {
    struct Case {
        const char* what;
        bool scrambled;
        std::string fileText;
    } cases[] = {
        {"broken JSON", false, "{\"coins\": 12,"},
        {"an array root", false, "[1,2,3]"},
        {"empty file", false, ""},
        {"a high byte", true, SPEncryption::encryptString("{\"n\":\"caf\xc3\xa9\"}")},
        {"too short to unscramble", true, "KAKAKA"},
        {"scrambled file read plain", false, SPEncryption::encryptString("{\"coins\":5}")},
        {"plain file read scrambled", true, "{\"coins\":5}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before ended with a save that may still be waiting. It has to reach the disk
        // before the folder is emptied, or it could write into the next case's folder.
        ASSERT_TRUE(velvo_test::waitForFileWrites());
        std::filesystem::remove_all(inFolder(""));
        std::filesystem::create_directories(inFolder(""));
        writeFile(inFolder(kName), c.fileText);
        LogCapture log;
        ve::RefPtr<SPFileModel> model = openModel(kName, c.scrambled);
        const std::string kept = inFolder(std::string(kName) + ".corrupt");
        ASSERT_EQ(log.lines.size(), 2u) << log.all();
        EXPECT_EQ(log.lines[0], "invalida data");
        EXPECT_NE(log.lines[1].find(inFolder(kName)), std::string::npos) << "names the file: " << log.lines[1];
        EXPECT_NE(log.lines[1].find(kept), std::string::npos) << "says where the bad copy went: " << log.lines[1];
        ASSERT_TRUE(model->getDocument().IsObject());
        EXPECT_EQ(model->getDocument().MemberCount(), 0u);
        EXPECT_EQ(readFile(kept), c.fileText) << "what the player had is kept byte for byte";

        model->getDocument().AddMember("coins", 0, model->getAllocator());
        // Saving over the original name must not touch the copy set aside.
        model->save();
        EXPECT_EQ(readFile(kept), c.fileText);
        // There is no wait for the writer here: a load takes a save that is still waiting before
        // it looks at the file.
        EXPECT_EQ(openModel(kName, c.scrambled)->getDocument()["coins"].GetInt(), 0);
    }
}

// A child adds one generation after another to a scrambled document, saving
// each (three saves to every wait for the writer, so that some coalesce), and
// is killed at random moments; the file must always load as a whole document,
// of the last generation the child saw written or one saved after it.
TEST_F(FileModel, KillDuringSaveLeavesAWholeDocument) {
    constexpr int kItems = 300;
    constexpr int kSavesPerWait = 3;
    // Below generation 0, the first one a child can save, so the check for rising generations also
    // holds in the first round.
    long previous = -1;
    velvo_test::killAtRandomMoments(
        30,
        [&](int progress) {
            ve::RefPtr<SPFileModel> model = openModel(kName, true);
            rapidjson::Document& doc = model->getDocument();
            auto& alloc = model->getAllocator();
            // Each child goes on from the document it loads, so generations rise across rounds: a
            // file holding 7 makes the next child start at 8. The number must be read before the
            // members are removed.
            long generation = doc.HasMember("generation") ? doc["generation"].GetInt64() + 1 : 0;
            doc.RemoveAllMembers();
            doc.AddMember("generation", 0, alloc);
            doc.AddMember("items", rapidjson::Value(rapidjson::kArrayType), alloc);
            for (;; ++generation) {
                doc["generation"].SetInt64(generation);
                rapidjson::Value& items = doc["items"];
                // Clear() keeps the array's capacity, so the endless loop does not take new memory
                // from the document's pool for every generation.
                items.Clear();
                // Every item carries its generation: item 5 of generation 12 is 12005. With fewer
                // than 1000 items the ranges of two generations cannot overlap, so a file mixed
                // from two saves would show.
                for (int i = 0; i < kItems; ++i) items.PushBack(rapidjson::Value(generation * 1000 + i), alloc);
                model->save();
                // Generations 0 and 1 are only handed over; 2 is the third save, since 2 % 3 is 2,
                // and is followed by the wait and the report.
                if (generation % kSavesPerWait != kSavesPerWait - 1) continue;
                if (!SPFileModel::saveDirtyDocuments()) ::_exit(2);
                // Reported only after the write is known to have succeeded, which makes the number
                // a lower bound for what the file must hold.
                velvo_test::reportProgress(progress, generation);
            }
        },
        [&](int round, long lastWritten) {
            SCOPED_TRACE("round " + std::to_string(round));
            LogCapture log;
            ve::RefPtr<SPFileModel> model = openModel(kName, true);
            EXPECT_TRUE(log.lines.empty()) << log.all();
            EXPECT_FALSE(std::filesystem::exists(inFolder(std::string(kName) + ".corrupt")));
            const rapidjson::Document& doc = model->getDocument();
            // Checked before the members are read, because rapidjson does not allow looking up a
            // missing member of a const document.
            ASSERT_TRUE(doc.HasMember("generation") && doc.HasMember("items"));
            long generation = doc["generation"].GetInt64();
            // If 5 was reported last, the child may have saved 6, 7 and 8 and been killed after 8
            // was written but before it was reported. So anything from 5 to 8 is right.
            EXPECT_TRUE(generation >= lastWritten && generation <= lastWritten + kSavesPerWait)
                << "loaded " << generation << ", last seen written " << lastWritten;
            EXPECT_GT(generation, previous);
            const rapidjson::Value& items = doc["items"];
            ASSERT_EQ(items.Size(), static_cast<unsigned>(kItems));
            for (int i = 0; i < kItems; ++i) ASSERT_EQ(items[i].GetInt64(), generation * 1000 + i) << i;
            previous = generation;
        });
}

// A model loaded while the writer still holds a save of its file (here: held
// in the middle of writing it, with a newer save waiting behind) starts from
// the newest save, not from the file.
TEST_F(FileModel, ALoadWhileASaveWaitsSeesTheNewestSave) {
    ve::RefPtr<SPFileModel> model = openModel(kName, true);
    // The empty object must be on disk before writes are held back, as the check of the file
    // further down expects to find it there.
    ASSERT_TRUE(velvo_test::waitForFileWrites());
    velvo_test::WriteLog writes(/*closed=*/true);
    for (int coins : {1, 2}) {
        // AddMember() does not replace a member of the same name, so the old one is removed first.
        // In the first pass there is none, and the call does nothing.
        model->getDocument().RemoveMember("coins");
        model->getDocument().AddMember("coins", coins, model->getAllocator());
        model->save();
        // Waiting here makes sure the writer has taken up the save with 1 before 2 is handed over.
        // Otherwise the two could coalesce and no newer save would be waiting behind a held one.
        if (coins == 1) {
            ASSERT_TRUE(writes.waitForWrites(1)) << "the first save is in the writer's hands";
        }
    }
    // A document counts as dirty until its newest save is written, not just handed over.
    EXPECT_TRUE(model->isDirty());
    ve::RefPtr<SPFileModel> reloaded = openModel(kName, true);
    ASSERT_TRUE(reloaded->getDocument().HasMember("coins"));
    EXPECT_EQ(reloaded->getDocument()["coins"].GetInt(), 2);
    EXPECT_EQ(SPEncryption::decryptString(readFile(inFolder(kName))), "{}") << "the file itself is not there yet";
    // The writes must be let go first, since saveDirtyDocuments() waits for the very one being
    // held.
    writes.open();
    EXPECT_TRUE(SPFileModel::saveDirtyDocuments());
    EXPECT_FALSE(model->isDirty());
    EXPECT_EQ(openModel(kName, true)->getDocument()["coins"].GetInt(), 2);
}

// Going to the background, quitting and a clean exit each wait until the
// newest save is on disk. In a child process, whose last save waits behind
// the one before (the writer spaces writes of a file out): after the hook it
// ends without a word to the writer, or, for the clean exit, through exit().
TEST_F(FileModel, BackgroundQuitAndACleanExitWaitForTheNewestSave) {
    struct Case {
        const char* what;
        // Ends the child process and does not return. An exit status of 0 stands for success in
        // each case.
        std::function<void()> end;
    } cases[] = {
        {"background", [] {
             AppDelegate app;
             // The hook has to do all the waiting itself: the _exit() after it runs no exit
             // handlers that could still write the save.
             app.applicationDidEnterBackground();
             ::_exit(0);
         }},
        {"quit", [] { ::_exit(SPFileModel::saveDirtyDocuments() ? 0 : 1); }},
        {"a clean exit", [] { std::exit(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(velvo_test::waitForFileWrites());
        // Removed while the writer is idle, so nothing can bring the file back and the child
        // starts from an empty object.
        std::filesystem::remove(inFolder(kName));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ve::RefPtr<SPFileModel> model = openModel(kName, true);
            model->getDocument().AddMember("coins", 1, model->getAllocator());
            model->save();
            // The first save must be on disk before the second is made. The writer then holds the
            // second back for its spacing, and it is still waiting when the ending under test
            // runs.
            if (!SPFileModel::saveDirtyDocuments()) ::_exit(2);
            model->getDocument()["coins"].SetInt(2);
            model->save();
            // The child leaves here; if this returned, it would go on into the parent's checks
            // below.
            c.end();
        }
        int status = -1;
        ASSERT_TRUE(velvo_test::waitForChild(child, status)) << "the child never ended";
        // Status 2 means the child's first write failed, and 1 that the save at quit did; a child
        // ended by a signal has not exited at all.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(SPEncryption::decryptString(readFile(inFolder(kName))), "{\"coins\":2}");
    }
}

// A full disk, through the file layer's seam (ENOSPC): the write fails, is
// logged once however often it is tried, leaves the old file as it was and
// the document dirty; once there is room it is written by the retry the game
// makes at background and quit, by the next save, or by the writer itself.
TEST_F(FileModel, ADocumentThatFailedToSaveIsWrittenAtTheNextChance) {
    ve::FileUtils* files = ve::FileUtils::getInstance();
    ve::RefPtr<SPFileModel> model = openModel(kName, true);
    model->getDocument().AddMember("coins", 1, model->getAllocator());
    // save() returning true means the document was handed to the writer; whether it reached the
    // disk is told by saveDirtyDocuments().
    ASSERT_TRUE(model->save());
    ASSERT_TRUE(SPFileModel::saveDirtyDocuments());
    std::string before = readFile(inFolder(kName));

    // Each retry returns true once the document is written. The last one does nothing but wait, so
    // the writer must try again without being asked.
    struct Retry {
        const char* what;
        std::function<bool(SPFileModel&)> retry;
    } retries[] = {
        {"background or quit", [](SPFileModel&) { return SPFileModel::saveDirtyDocuments(); }},
        {"the next change", [](SPFileModel& m) {
             // Writes the same number back, so this counts as a new save while the checks below
             // still find the value they expect.
             m.getDocument()["coins"].SetInt(m.getDocument()["coins"].GetInt());
             return m.save() && velvo_test::waitUntil([&] { return !m.isDirty(); });
         }},
        {"the writer by itself", [](SPFileModel& m) { return velvo_test::waitUntil([&] { return !m.isDirty(); }); }},
    };
    int coins = 1;
    for (const Retry& r : retries) {
        SCOPED_TRACE(r.what);
        // A new capture for every round, so the counts below are those of one failure and one
        // recovery, although the write is tried more than once in between.
        LogCapture log;
        // The failure is tied to the file's name and lasts until 0 is set for it.
        files->injectWriteFailureForTests(kName, ENOSPC);
        // The rounds save 2, 3 and 4, so an old value left in the file or the writer would be
        // noticed.
        model->getDocument()["coins"].SetInt(++coins);
        EXPECT_TRUE(model->save()) << "handed over";
        EXPECT_FALSE(SPFileModel::saveDirtyDocuments());
        EXPECT_FALSE(SPFileModel::saveDirtyDocuments()) << "still full";
        EXPECT_TRUE(model->isDirty());
        EXPECT_EQ(readFile(inFolder(kName)), before) << "the old document is untouched";
        // The file still holds the previous number at this point, so the value must come from the
        // save the writer keeps.
        EXPECT_EQ(openModel(kName, true)->getDocument()["coins"].GetInt(), coins) << "a reload sees the newest save";

        files->injectWriteFailureForTests(kName, 0);  // room again
        EXPECT_TRUE(r.retry(*model));
        EXPECT_FALSE(model->isDirty());
        EXPECT_EQ(log.countContaining("not written"), 1u) << log.all();
        EXPECT_EQ(log.countContaining("No space left"), 1u) << log.all();
        EXPECT_EQ(log.countContaining("written again"), 1u) << log.all();
        EXPECT_EQ(openModel(kName, true)->getDocument()["coins"].GetInt(), coins);
        EXPECT_EQ(velvo_test::listFolder(inFolder("")), std::vector<std::string>{kName}) << "no temporary left";
        // The document just written becomes the old one that the next round's failure must leave
        // as it is.
        before = readFile(inFolder(kName));
    }
    EXPECT_TRUE(SPFileModel::saveDirtyDocuments()) << "nothing left to retry";
}

} // namespace
