// Resource lookup, whole-file reads, the writable folder and atomic replacement.
#include "engine/platform_testing.h"

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/MappedFile.h"

using velvo_test::LogCapture;
using velvo_test::TempFolder;
using velvo_test::writeFile;

namespace {

// Fresh engine services: each test sets the lookup configuration it needs.
class FileUtilsTest : public velvo_test::EngineServicesTest {
protected:
    // GoogleTest builds a new fixture object for each test, so this pointer is fetched again each
    // time, after the base class has been constructed.
    ve::FileUtils* files = ve::FileUtils::getInstance();
};

// With the roots art and pack and the search path HD, the places are tried in the order art/HD,
// art, pack/HD, pack. Each name in the table is laid out so that a different step of that order
// decides it.
TEST_F(FileUtilsTest, SearchPathsAreTriedBeforeEachRootAndRootsInOrder) {
    // The tests join path() to names with no separator, so they rely on it ending in a slash.
    TempFolder art, pack;
    // "both" and "deep" exist at several places; the first in lookup order wins.
    writeFile(art.path() + "HD/both.png", "art/HD");
    writeFile(art.path() + "both.png", "art");
    writeFile(pack.path() + "HD/both.png", "pack/HD");
    writeFile(art.path() + "rootonly.png", "art");
    writeFile(pack.path() + "HD/rootonly.png", "pack/HD");
    writeFile(pack.path() + "HD/packhd.png", "pack/HD");
    writeFile(pack.path() + "packroot.png", "pack");
    // Only the fourth and last place holds this one. The subfolders are part of the requested name
    // and must be kept when it is joined to a root.
    writeFile(pack.path() + "fonts/sub/deep.ttf", "pack");
    files->setResourceRoots({art.path(), pack.path()});
    files->setSearchPaths({"HD"});

    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"both.png", art.path() + "HD/both.png"},
        {"rootonly.png", art.path() + "rootonly.png"},  // an earlier root beats a later root's search path
        {"packhd.png", pack.path() + "HD/packhd.png"},
        {"packroot.png", pack.path() + "packroot.png"},
        {"fonts/sub/deep.ttf", pack.path() + "fonts/sub/deep.ttf"},
    };
    for (const Case& c : cases) EXPECT_EQ(files->fullPathForFilename(c.name), c.expected) << c.name;
    // Moving past a place that lacks the file is not a miss: packroot.png fails at three places
    // before it is found, and the count is still zero.
    EXPECT_EQ(files->getMissCount(), 0u);
}

// A resource found is remembered (the disk is not asked again) until the
// roots or search paths change; misses and absolute paths are asked every time.
TEST_F(FileUtilsTest, AFoundResourceIsRememberedUntilTheLookupChanges) {
    TempFolder root, other;
    // While no search path is set only the copy directly under the root can be found. The HD copy
    // is there for the step after the search paths change.
    writeFile(root.path() + "a.png", "root");
    writeFile(root.path() + "HD/a.png", "root/HD");
    files->setResourceRoots({root.path()});
    const std::string found = root.path() + "a.png";
    ASSERT_EQ(files->fullPathForFilename("a.png"), found);
    // With the file gone from disk, the same answer can only come from memory.
    ASSERT_EQ(::unlink(found.c_str()), 0);
    EXPECT_EQ(files->fullPathForFilename("a.png"), found) << "remembered, not looked up again";
    // Comparing addresses rather than text shows that resolvedPath hands out one stored string,
    // not an equal copy made for each call.
    EXPECT_EQ(&files->resolvedPath("a.png"), &files->resolvedPath("a.png")) << "the same remembered text";

    files->setSearchPaths({"HD"});
    EXPECT_EQ(files->fullPathForFilename("a.png"), root.path() + "HD/a.png") << "new search paths look again";
    // The new root is still empty here, so any other answer would be a path remembered from the
    // old root.
    files->setResourceRoots({other.path()});
    EXPECT_EQ(files->fullPathForFilename("a.png"), "") << "new roots look again";

    EXPECT_EQ(files->fullPathForFilename("late.png"), "");
    writeFile(other.path() + "late.png", "x");
    EXPECT_EQ(files->fullPathForFilename("late.png"), other.path() + "late.png") << "a miss is not remembered";

    const std::string absolute = other.path() + "saved.txt";
    writeFile(absolute, "x");
    EXPECT_EQ(files->fullPathForFilename(absolute), absolute);
    ASSERT_EQ(::unlink(absolute.c_str()), 0);
    EXPECT_EQ(files->fullPathForFilename(absolute), "") << "an absolute path is looked at every time";
    // The failed lookups above were deliberate, so whatever they recorded is dropped before the
    // test ends.
    files->clearMisses();
}

// The loop makes nine failing calls through three different functions, and together they must give
// one log line and one count. The three therefore have to share one record of the names already
// missed.
TEST_F(FileUtilsTest, MissingFileGivesEmptyResultOneLogLineAndOneCountPerName) {
    TempFolder root;
    writeFile(root.path() + "here.txt", "x");
    // Nothing else creates "folder", so writeFile is relied on to make missing parent folders.
    writeFile(root.path() + "folder/inner.txt", "x");
    files->setResourceRoots({root.path()});
    files->setSearchPaths({});
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(files->fullPathForFilename("gone.png"), "");
        EXPECT_EQ(files->getStringFromFile("gone.png"), "");
        EXPECT_TRUE(files->getDataFromFile("gone.png").empty());
    }
    EXPECT_EQ(files->getStringFromFile("folder"), "") << "a folder is not a file";
    EXPECT_EQ(files->getStringFromFile(root.path() + "absent.txt"), "");
    EXPECT_EQ(files->getStringFromFile(""), "");
    EXPECT_EQ(log.countContaining("gone.png"), 1u) << log.all();
    // The counter goes by distinct name, not by call: nine calls for gone.png add one, and the
    // three single calls after the loop add one each.
    EXPECT_EQ(files->getMissCount(), 4u) << "gone.png, folder, the absolute path and the empty name";
    // Existence checks are questions, not misses.
    EXPECT_FALSE(files->isFileExist("other.png"));
    EXPECT_TRUE(files->isFileExist("here.txt"));
    EXPECT_TRUE(files->isFileExist(root.path() + "here.txt"));
    // The path does exist on disk, but as a folder, and isFileExist answers true for files only.
    EXPECT_FALSE(files->isFileExist(root.path() + "folder"));
    EXPECT_EQ(files->getMissCount(), 4u);
}

// Every byte value, over several pages, and an empty file beside it.
std::string writeBlobAndEmpty(const TempFolder& root) {
    std::string bytes;
    // 7 and 256 share no factor, so each run of 256 steps produces every byte value exactly once;
    // 80 runs give 20480 bytes. The zeros among them would cut the content short if it were
    // handled as C text anywhere on the way.
    for (int i = 0; i < 256 * 80; ++i) bytes += static_cast<char>(i * 7);
    writeFile(root.path() + "blob.bin", bytes);
    writeFile(root.path() + "empty.bin", "");
    return bytes;
}

TEST_F(FileUtilsTest, WholeFileReadKeepsEveryByte) {
    TempFolder root;
    const std::string bytes = writeBlobAndEmpty(root);
    files->setResourceRoots({root.path()});
    EXPECT_EQ(files->getStringFromFile("blob.bin"), bytes);
    std::vector<uint8_t> data = files->getDataFromFile("blob.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    EXPECT_EQ(files->getStringFromFile("empty.bin"), "");
    // An empty file and a missing one both read as "", so only the miss count can tell them apart.
    EXPECT_EQ(files->getMissCount(), 0u) << "an empty file is found, not missed";
}

TEST_F(FileUtilsTest, AMappedFileHoldsEveryByteAndNothingWhenThereIsNoFile) {
    TempFolder root;
    const std::string bytes = writeBlobAndEmpty(root);
    // MappedFile gets the full path and does not depend on the resource roots, which is why this
    // test sets none.
    ve::MappedFile blob(root.path() + "blob.bin");
    // This has to stop the test, because the next line builds a string from the pointer.
    ASSERT_NE(blob.data(), nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(blob.data()), blob.size()), bytes);
    ve::MappedFile moved(std::move(blob));
    // Looking at the moved-from object is intended: it must let go of the bytes, so that only one
    // of the two objects holds them.
    EXPECT_EQ(blob.data(), nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(moved.data()), moved.size()), bytes);
    // These are an empty file, a name with no file and, for "", the path of the folder itself. All
    // three must give a null pointer and size zero.
    for (const char* name : {"empty.bin", "none.bin", ""}) {
        ve::MappedFile nothing(root.path() + name);
        EXPECT_EQ(nothing.data(), nullptr) << name;
        EXPECT_EQ(nothing.size(), 0u) << name;
    }
}

TEST_F(FileUtilsTest, WritableFolderFollowsTheEnvironmentAndIsCreated) {
    TempFolder home;
    // A null pointer stands for an unset variable and "" for one that is set but empty; both must
    // fall through to the next choice. VELVO_DATA_DIR wins and is used as it is, XDG_DATA_HOME
    // gets velvo/ added, and HOME comes last with .local/share/velvo/.
    struct Case {
        const char* dataDir;
        const char* xdg;
        std::string expected;
    } cases[] = {
        {"DATA/a/b", "XDG", home.path() + "DATA/a/b/"},
        {nullptr, "XDG", home.path() + "XDG/velvo/"},
        {nullptr, nullptr, home.path() + ".local/share/velvo/"},
        {"", "", home.path() + ".local/share/velvo/"},
    };
    // Non-empty values are placed under the temporary home, so "XDG" becomes an absolute path
    // inside it. The empty value is passed on unprefixed, since a prefix would make it a real
    // path.
    auto setOrClear = [&](const char* name, const char* value) {
        if (!value) ::unsetenv(name);
        else ::setenv(name, *value ? (home.path() + value).c_str() : "", 1);
    };
    const char* saved[] = {std::getenv("VELVO_DATA_DIR"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
    std::string savedCopies[3];
    // The text must be copied before the first setenv, which may invalidate the pointers getenv
    // returned. After this, saved[] is only tested for null, to know whether the variable was set.
    for (int i = 0; i < 3; ++i) savedCopies[i] = saved[i] ? saved[i] : "";
    ::setenv("HOME", home.path().c_str(), 1);
    for (const Case& c : cases) {
        setOrClear("VELVO_DATA_DIR", c.dataDir);
        setOrClear("XDG_DATA_HOME", c.xdg);
        files->setWritablePath("");  // read the environment again
        std::string path = files->getWritablePath();
        EXPECT_EQ(path, c.expected);
        // For the first case neither DATA, a nor b exists beforehand, so the whole chain of
        // folders has to be created, not just the last one.
        struct stat st {};
        EXPECT_TRUE(::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << path;
    }
    // The order must match the getenv calls that filled saved[], because the restoring loop pairs
    // them by index.
    const char* names[] = {"VELVO_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) ::setenv(names[i], savedCopies[i].c_str(), 1);
        else ::unsetenv(names[i]);
    }
    // A path given by the caller takes the place of the environment and gets the closing slash
    // that callers need for joining names.
    files->setWritablePath(home.path() + "given");
    EXPECT_EQ(files->getWritablePath(), home.path() + "given/");
}

// Relative settings would make every lookup go through the resource search
// and never find the player's files again.
TEST_F(FileUtilsTest, WritableFolderIsAlwaysAbsolute) {
    TempFolder work;
    // The working folder belongs to the whole process, so it is noted before the change and put
    // back at the end.
    const std::string savedCwd = std::filesystem::current_path();
    const char* names[] = {"VELVO_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::string saved[3];
    bool had[3];
    // An unset variable and an empty one both leave "" in saved, so had keeps the difference for
    // the restoring loop.
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    std::filesystem::current_path(work.path());
    ::setenv("HOME", work.path().c_str(), 1);
    // A relative VELVO_DATA_DIR is joined to the working folder as written, so "./deep/er" keeps
    // its dot. A relative XDG_DATA_HOME is passed over instead, and the folder under HOME is used.
    struct Case {
        const char* dataDir;
        const char* xdg;
        std::string expected;
    } cases[] = {
        {"data", nullptr, work.path() + "data/"},
        {"./deep/er", nullptr, work.path() + "./deep/er/"},
        {nullptr, "relative-xdg", work.path() + ".local/share/velvo/"},  // ignored
    };
    for (const Case& c : cases) {
        if (c.dataDir) ::setenv("VELVO_DATA_DIR", c.dataDir, 1);
        else ::unsetenv("VELVO_DATA_DIR");
        if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else ::unsetenv("XDG_DATA_HOME");
        files->setWritablePath("");
        EXPECT_EQ(files->getWritablePath(), c.expected);
    }
    files->setWritablePath("given");
    EXPECT_EQ(files->getWritablePath(), work.path() + "given/");
    // Later moves of the working folder change nothing.
    std::filesystem::current_path("/");
    // The relative "given" was resolved while work was the current folder and must be stored as an
    // absolute path; resolved afresh now it would give /given/.
    EXPECT_EQ(files->getWritablePath(), work.path() + "given/");
    files->setWritablePath("");
    // This happens before work goes out of scope, and without it later tests would run from the
    // root folder.
    std::filesystem::current_path(savedCwd);
    for (int i = 0; i < 3; ++i) {
        if (had[i]) ::setenv(names[i], saved[i].c_str(), 1);
        else ::unsetenv(names[i]);
    }
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    TempFolder folder;
    const std::string path = folder.path() + "save.dat";
    // The old content is far longer than the new, so writing over it without replacing the file
    // would leave a tail of the letter o behind "new".
    writeFile(path, std::string(10000, 'o'));
    ASSERT_TRUE(files->writeFileAtomically(path, "new"));
    EXPECT_EQ(velvo_test::readFile(path), "new");
    ASSERT_TRUE(files->writeFileAtomically(path, ""));
    EXPECT_EQ(velvo_test::readFile(path), "");
    EXPECT_EQ(velvo_test::listFolder(folder.path()), std::vector<std::string>{"save.dat"}) << "no temporary left";
    // Temporaries left behind by earlier kills (of this version or the one
    // with a fixed name) are no cause of failure, and go when the folder is
    // next taken as the writable folder.
    const std::vector<std::string> stale = {"save.dat.tmp", "save.dat.tmp.4242.7"};
    for (const std::string& name : stale) writeFile(folder.path() + name, "stale half-written text");
    // This name contains .tmp but does not end in it or in .tmp followed by numbers, so the
    // clean-up must match more strictly than by searching for .tmp.
    writeFile(folder.path() + "notes.tmp.txt", "not ours");
    // The write comes before the clean-up below, which shows that it succeeds while the stale
    // files are still there.
    ASSERT_TRUE(files->writeFileAtomically(path, "after a kill"));
    EXPECT_EQ(velvo_test::readFile(path), "after a kill");
    files->setWritablePath(folder.path());
    EXPECT_EQ(velvo_test::listFolder(folder.path()), (std::vector<std::string>{"notes.tmp.txt", "save.dat"}));
    files->setWritablePath("");
}

// Two copies of the game on one folder: each write has a temporary of its
// own, so neither can rename the other's away.
TEST_F(FileUtilsTest, ConcurrentWritersNeverShareATemporary) {
    TempFolder folder;
    const std::string path = folder.path() + "shared.dat";
    // Both threads count into this, so it has to be atomic.
    std::atomic<int> failures{0};
    auto writer = [&](char letter) {
        for (int i = 0; i < 200; ++i)
            if (!files->writeFileAtomically(path, std::string(3000, letter), nullptr)) ++failures;
    };
    LogCapture log;
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0) << log.all();
    const std::string text = velvo_test::readFile(path);
    // Either writer may be the last to rename, but the result must be one complete write: 3000
    // equal letters, neither mixed nor shortened.
    EXPECT_TRUE(text == std::string(3000, 'a') || text == std::string(3000, 'b'));
    EXPECT_EQ(velvo_test::listFolder(folder.path()), std::vector<std::string>{"shared.dat"});
}

TEST_F(FileUtilsTest, FailedAtomicWriteReportsAndChangesNothing) {
    TempFolder folder;
    const std::string target = folder.path() + "occupied";
    std::filesystem::create_directories(target + "/inside");  // rename onto a non-empty folder fails
    LogCapture log;
    // The two calls fail at different stages: here the parent folder does not exist, while the
    // next one gets as far as the rename. Each must log one line of its own.
    EXPECT_FALSE(files->writeFileAtomically(folder.path() + "no/such/folder/f", "x"));
    EXPECT_FALSE(files->writeFileAtomically(target, "x"));
    EXPECT_EQ(log.lines.size(), 2u) << log.all();
    std::string why;
    EXPECT_FALSE(files->writeFileAtomically(target, "x", &why));
    EXPECT_NE(why.find("rename"), std::string::npos) << why;
    EXPECT_EQ(log.lines.size(), 2u) << "a caller that takes the reason logs it itself";
    // The failed renames came after a temporary had been made, so that temporary has to be removed
    // on the failure path too.
    EXPECT_EQ(velvo_test::listFolder(folder.path()), std::vector<std::string>{"occupied"});
}

TEST_F(FileUtilsTest, CorruptFilesAreKeptUnderFreeNames) {
    TempFolder folder;
    const std::string path = folder.path() + "store.xml";
    // Each round puts a new file at the same path and moves it away. The first keeps the plain
    // .corrupt name and later ones are numbered from 2, so no earlier copy is overwritten.
    for (const char* contents : {"first", "second", "third"}) {
        writeFile(path, contents);
        EXPECT_NE(files->keepAsCorrupt(path), "");
    }
    EXPECT_EQ(velvo_test::readFile(path + ".corrupt"), "first");
    EXPECT_EQ(velvo_test::readFile(path + ".corrupt.2"), "second");
    EXPECT_EQ(velvo_test::readFile(path + ".corrupt.3"), "third");
    // The file is moved, not copied, which leaves its old place free for a new one.
    EXPECT_FALSE(std::filesystem::exists(path));
    LogCapture log;
    EXPECT_EQ(files->keepAsCorrupt(path), "") << "nothing to move";
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
