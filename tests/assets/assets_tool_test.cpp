// The pack generator itself: how manifest lines expand or fail, and what one
// run writes, reports and sweeps away. Runs use small manifests of their own.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assets/Manifest.h"

namespace {

namespace fs = std::filesystem;
using velvo_assets::Manifest;

// Lines of a screen section, where labels are allowed.
Manifest parse(const std::string& line) {
    Manifest m;
    // A new Manifest starts in the world section, where a labelled line is an error. Without this
    // switch the label cases below would be refused, unless each one began with a [screen] line.
    m.inWorldSection = false;
    // The second argument is the origin text. It becomes the entry's origin field and the start of
    // every error message, so the tests that call parse() look for "f.txt:7".
    velvo_assets::parseManifestLine(line, "f.txt:7", m);
    return m;
}

// Checks how one line becomes several entries. The last group varies fastest, so {x,y}_{1,2} gives
// x_1, x_2, y_1, y_2. One group may mix a range with single values, as {1..2,5} gives 1, 2 and 5.
TEST(ManifestLine, ExpandsBraceGroupsInOrder) {
    struct Case {
        const char* line;
        std::vector<std::string> paths;
        std::vector<std::string> labels;
    };
    // In a label, $1 and $2 stand for the values that the first and second groups took in that
    // entry's path. For d/q/7.png, $1 is q and $2 is 7, so "$2 of $1" reads "7 of q". Comment
    // lines and blank lines must give neither an entry nor an error.
    const Case cases[] = {
        {"a/{1..3}.png | 8x8 | rect | - | -", {"a/1.png", "a/2.png", "a/3.png"}, {"", "", ""}},
        {"s/{x,y}_{1,2}.mp3 | 0.1s | beep | - | -", {"s/x_1.mp3", "s/x_2.mp3", "s/y_1.mp3", "s/y_2.mp3"}, {"", "", "", ""}},
        {"g_{1..2,5}.png | 8x8 | rect | - | N$1", {"g_1.png", "g_2.png", "g_5.png"}, {"N1", "N2", "N5"}},
        {"d/{p,q}/{7..8}.png | 8x8 | rect | - | $2 of $1", {"d/p/7.png", "d/p/8.png", "d/q/7.png", "d/q/8.png"},
         {"7 of p", "8 of p", "7 of q", "8 of q"}},
        {"settings/Asset 4.png | 8x8 | rect | - | -", {"settings/Asset 4.png"}, {""}},
        {"# a comment | 8x8 | rect | - | -", {}, {}},
        {"   ", {}, {}},
    };
    for (const Case& c : cases) {
        const Manifest m = parse(c.line);
        // The streamed text is evaluated only when the assertion fails, so front() is not called
        // on an empty error list.
        ASSERT_TRUE(m.errors.empty()) << c.line << ": " << m.errors.front();
        // The sizes must agree before the loop indexes entries by the expected paths. Each case
        // also needs as many labels as paths.
        ASSERT_EQ(m.entries.size(), c.paths.size()) << c.line;
        for (std::size_t i = 0; i < c.paths.size(); ++i) {
            EXPECT_EQ(m.entries[i].path, c.paths[i]) << c.line;
            EXPECT_EQ(m.entries[i].label, c.labels[i]) << c.line;
        }
    }
}

TEST(ManifestLine, ReadsColumnsParamsAndFlags) {
    // The columns are path, size, shape, colour, label and flags. Only the flags may be left out:
    // five columns parse in the other tests, while four or seven are an error.
    const Manifest m = parse("guns/gun_8.png | 103x200 | gun pistol ax=0.2 ay=0.15 | #4A4E57 | DESERT EAGLE | outline scaled");
    ASSERT_EQ(m.entries.size(), 1u);
    const velvo_assets::ManifestEntry& e = m.entries[0];
    EXPECT_EQ(e.size, "103x200");
    EXPECT_EQ(e.shape, (std::vector<std::string>{"gun", "pistol", "ax=0.2", "ay=0.15"}));
    EXPECT_DOUBLE_EQ(e.number("ax", 0), 0.2);
    // The second argument of number() is the fallback, returned when no word of the shape column
    // sets that parameter.
    EXPECT_DOUBLE_EQ(e.number("missing", 9), 9);
    EXPECT_EQ(e.colour, "#4A4E57");
    EXPECT_EQ(e.label, "DESERT EAGLE");
    EXPECT_TRUE(e.hasFlag("outline"));
    EXPECT_TRUE(e.hasFlag("scaled"));
    // "out" is the beginning of "outline", so this fails if flags are matched by prefix or
    // substring and not as whole words.
    EXPECT_FALSE(e.hasFlag("out"));
    EXPECT_EQ(e.origin, "f.txt:7");
}

TEST(ManifestLine, RejectsMalformedLinesNamingTheLine) {
    const char* bad[] = {
        "a.png | 8x8 | rect | -",                  // four columns
        "a.png | 8x8 | rect | - | - | x | y",      // seven
        "/etc/a.png | 8x8 | rect | - | -",         // absolute
        "../a.png | 8x8 | rect | - | -",           // leaves the pack
        "a/{3..1}.png | 8x8 | rect | - | -",       // reversed range
        "a/{1..3.png | 8x8 | rect | - | -",        // unclosed group
        "a/{}.png | 8x8 | rect | - | -",           // empty group
        "a/1}.png | 8x8 | rect | - | -",           // stray brace
        "a.png | 8x8 |  | - | -",                  // no shape
    };
    for (const char* line : bad) {
        const Manifest m = parse(line);
        // A rejected line leaves nothing behind, not even a partly expanded entry, and reports one
        // error however it is malformed.
        EXPECT_TRUE(m.entries.empty()) << line;
        ASSERT_EQ(m.errors.size(), 1u) << line;
        // rfind with position 0 can match only at the very start, so this is a "starts with" test
        // on the origin prefix.
        EXPECT_EQ(m.errors[0].rfind("f.txt:7: ", 0), 0u) << m.errors[0];
    }
}

TEST(ManifestSections, WorldLinesCarryNoLabelAndSectionsLastToTheirFileEnd) {
    Manifest m;  // a file starts in the world section
    velvo_assets::parseManifestLine("a.png | 8x8 | rect | - | -", "f.txt:1", m);
    velvo_assets::parseManifestLine("b.png | 8x8 | rect | - | HELMET", "f.txt:2", m);
    velvo_assets::parseManifestLine("[screen]", "f.txt:3", m);
    velvo_assets::parseManifestLine("c.png | 8x8 | button | - | OK", "f.txt:4", m);
    velvo_assets::parseManifestLine("[world]", "f.txt:5", m);
    velvo_assets::parseManifestLine("d.png | 8x8 | coin | - | $", "f.txt:6", m);
    velvo_assets::parseManifestLine("[menus]", "f.txt:7", m);
    ASSERT_EQ(m.entries.size(), 2u);
    EXPECT_EQ(m.entries[0].path, "a.png");
    // Each entry records the section it was read in, so a later switch does not change it.
    EXPECT_TRUE(m.entries[0].world);
    EXPECT_EQ(m.entries[1].path, "c.png");
    EXPECT_FALSE(m.entries[1].world);
    EXPECT_EQ(m.entries[1].label, "OK");
    ASSERT_EQ(m.errors.size(), 3u);
    EXPECT_EQ(m.errors[0].rfind("f.txt:2: ", 0), 0u) << m.errors[0];
    EXPECT_NE(m.errors[0].find("carries no label"), std::string::npos) << m.errors[0];
    EXPECT_EQ(m.errors[1].rfind("f.txt:6: ", 0), 0u) << m.errors[1];
    EXPECT_NE(m.errors[2].find("unknown section"), std::string::npos) << m.errors[2];
}

TEST(ManifestValues, ParseOrReject) {
    int w = 0, h = 0;
    EXPECT_TRUE(velvo_assets::parsePictureSize("16x8", w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    // These cover a zero side, a missing separator, letters, a missing height, a side above the
    // upper limit, a negative side and trailing text. The whole string has to match, not just its
    // beginning.
    for (const char* size : {"0x8", "16", "axb", "16x", "5000x5", "-4x4", "4x4px"})
        EXPECT_FALSE(velvo_assets::parsePictureSize(size, w, h)) << size;

    double s = 0;
    EXPECT_TRUE(velvo_assets::parseSeconds("0.25s", s));
    EXPECT_DOUBLE_EQ(s, 0.25);
    // The unit is required exactly once, the length must be above zero, and 61 seconds is already
    // too long.
    for (const char* length : {"0.25", "0s", "-1s", "s", "61s", "1.5ss"})
        EXPECT_FALSE(velvo_assets::parseSeconds(length, s)) << length;

    unsigned char rgba[4];
    // The hex pairs fill the array in the order red, green, blue, alpha. #FF800040 therefore puts
    // 0x80, or 128, in rgba[1] and 0x40, or 64, in rgba[3].
    EXPECT_TRUE(velvo_assets::parseColour("#FF800040", rgba));
    EXPECT_EQ(rgba[1], 0x80);
    EXPECT_EQ(rgba[3], 0x40);
    EXPECT_TRUE(velvo_assets::parseColour("", rgba));
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[3], 255);
    for (const char* colour : {"#FFF", "FF0000", "#GG0000", "#FF00001"})
        EXPECT_FALSE(velvo_assets::parseColour(colour, rgba)) << colour;
}

// ---- whole runs of the tool ---------------------------------------------------

struct Workspace {
    // Members are initialised in the order declared here, not in the order of the initialiser
    // list. root must stay first because manifest and out are built from it.
    fs::path root, manifest, out;
    explicit Workspace(const std::string& name)
        // The process id keeps concurrent test runs of other build folders apart.
        : root(fs::path(testing::TempDir()) / ("velvo_assets_" + name + "_" + std::to_string(getpid()))),
          manifest(root / "manifest"),
          out(root / "out") {
        // A folder of the same name may remain from a run that was cut short, and process ids are
        // reused. Old files would distort the comparisons and the sweep checks.
        fs::remove_all(root);
        fs::create_directories(manifest);
    }
    // This also runs when a failed ASSERT returns from the test early, so the folder does not
    // outlive the test.
    ~Workspace() { fs::remove_all(root); }

    // Replaces the whole manifest folder, so a second write() drops the earlier lines even under
    // another file name. The out folder is untouched, which lets a test run the tool again over an
    // existing pack.
    void write(const std::string& file, const std::string& text) const {
        fs::remove_all(manifest);
        fs::create_directories(manifest);
        // The temporary stream is flushed and closed at the end of this statement, so the text is
        // on disk before the tool starts.
        std::ofstream(manifest / file) << text;
    }
    // The tool's exit status; its messages land in `messages`.
    int run(const fs::path& into) {
        // The quotes keep a path with spaces as one argument in the shell. Error output goes to a
        // file beside the out folder, not inside it, so it never counts as part of the pack.
        const std::string command = std::string("'") + VELVO_ASSET_TOOL + "' --manifest-only '" + manifest.string() +
                                    "' '" + into.string() + "' >/dev/null 2>'" + (root / "err").string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream err(root / "err");
        messages.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
        // std::system returns a wait status, not the exit code: on Linux an exit of 1 arrives as
        // 256, and WEXITSTATUS turns it back into 1. Anything but a normal exit gives -1, which no
        // test accepts as the expected failure.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int run() { return run(out); }
    // Any other use of the tool, arguments already quoted.
    int tool(const std::string& arguments) {
        const std::string command = std::string("'") + VELVO_ASSET_TOOL + "' " + arguments + " >/dev/null 2>'" +
                                    (root / "err").string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream err(root / "err");
        messages.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Holds the error output of the latest run only, since each call replaces the text.
    std::string messages;
};

// Maps each file's path relative to dir, with forward slashes, to its full contents. Two trees can
// then be compared with ==, which covers names and bytes at once. Folders are not recorded, so an
// empty one makes no difference.
std::map<std::string, std::string> filesUnder(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(dir))
        if (item.is_regular_file()) {
            std::ifstream in(item.path(), std::ios::binary);
            files[fs::relative(item.path(), dir).generic_string()].assign(std::istreambuf_iterator<char>(in),
                                                                          std::istreambuf_iterator<char>());
        }
    return files;
}

// One line for each kind of output. g.png stands before [screen] and so belongs to the world
// section; its scaled flag adds the SD and HDR copies, and its outline flag gives it a body in
// s.plist. The five entry lines make eight files.
const char* kSmallPack =
    "g.png              | 50x100 | gun rifle ax=0.3 ay=0.3 | #4A4E57 | - | outline scaled\n"
    "[screen]\n"
    "p/{1..2}.png       | 40x20  | button | #00B0ED | OK\n"
    "physics/s.plist    | -      | shapes units=2 | - | -\n"
    "MP3/a.mp3          | 0.1s   | beep   | - | -\n"
    "fonts/f.ttf        | -      | font DejaVuSans.ttf | - | -\n";

TEST(Tool, SameManifestGivesTheSameBytes) {
    Workspace w("determinism");
    w.write("m.txt", kSmallPack);
    // The two runs write to separate fresh folders, so the second cannot pass by leaving the first
    // one's files in place.
    ASSERT_EQ(w.run(w.root / "one"), 0) << w.messages;
    ASSERT_EQ(w.run(w.root / "two"), 0) << w.messages;
    const auto one = filesUnder(w.root / "one"), two = filesUnder(w.root / "two");
    for (const char* expected : {"p/1.png", "p/2.png", "g.png", "SD/g.png", "HDR/g.png", "physics/s.plist",
                                 "MP3/a.mp3", "fonts/f.ttf"})
        EXPECT_TRUE(one.count(expected)) << expected;
    EXPECT_TRUE(one == two) << "two runs of one manifest wrote different files";
    EXPECT_NE(one.at("physics/s.plist").find("<key>g</key>"), std::string::npos) << "the outlined picture has no body";
}

TEST(Tool, ReportsBadEntriesByFileAndLine) {
    struct Case {
        const char* manifest;
        const char* line;  // where the message must point
        const char* says;
    };
    const Case cases[] = {
        {"x.png | 10x10 | nosuchshape | - | -", "m.txt:1", "unknown shape"},
        {"x.png | 10 | rect | - | -", "m.txt:1", "size"},
        {"x.png | 10x10 | rect | red | -", "m.txt:1", "colour"},
        {"[screen]\nx.png | 10x10 | arrow | - | LABEL", "m.txt:2", "no room for a label"},
        {"x.png | 10x10 | button | - | LABEL", "m.txt:1", "carries no label"},
        {"[screen]\nx.png | 30x10 | button | - | A LABEL FAR TOO LONG FOR ITS BUTTON", "m.txt:2", "does not fit"},
        {"x.png | 10x10 | icon glyph=teapot | - | -", "m.txt:1", "unknown glyph"},
        {"x.png | 10x10 | gun blunderbuss | - | -", "m.txt:1", "gun style"},
        {"[screen]\nx.png | 10x10 | rect label=left | - | A", "m.txt:2", "label="},
        {"x.mp3 | 0.1s | hum | - | -", "m.txt:1", "sound kind"},
        {"f.ttf | - | font NoSuchFace.ttf | - | -", "m.txt:1", "cannot read"},
        {"x.doc | 10x10 | rect | - | -", "m.txt:1", "unknown kind of file"},
        {"a.png | 8x8 | rect | - | -\n\na.png | 8x8 | round | - | -", "m.txt:3", "listed twice"},
        {"s.plist | - | shapes | - | -", "m.txt:1", "outline"},
        {"a.png | 8x8 | rect | - | -\nb/{2..1}.png | 8x8 | rect | - | -", "m.txt:2", "brace"},
    };
    for (const Case& c : cases) {
        // Built anew for each case: the destructor clears the folder at the end of every pass, so
        // the shared name is no conflict and no output carries over.
        Workspace w("errors");
        w.write("m.txt", c.manifest);
        EXPECT_EQ(w.run(), 1) << c.manifest;
        EXPECT_NE(w.messages.find(c.line), std::string::npos) << c.manifest << "\n" << w.messages;
        EXPECT_NE(w.messages.find(c.says), std::string::npos) << c.manifest << "\n" << w.messages;
    }
}

// The real manifest with the skeletons, as the build writes it.
TEST(Tool, TheWholePackIsTheSameBytesTwice) {
    Workspace w("whole_pack");
    const std::string manifest = std::string("'") + VELVO_ASSET_MANIFEST + "' ";
    // tool() is used here because run() adds --manifest-only, which would leave the skeletons out.
    ASSERT_EQ(w.tool(manifest + "'" + (w.root / "one").string() + "'"), 0) << w.messages;
    ASSERT_EQ(w.tool(manifest + "'" + (w.root / "two").string() + "'"), 0) << w.messages;
    const auto one = filesUnder(w.root / "one"), two = filesUnder(w.root / "two");
    // Two empty packs would also be equal, so a minimum size is required first.
    EXPECT_GT(one.size(), 500u);
    std::vector<std::string> differing;
    for (const auto& [path, bytes] : one)
        if (!two.count(path) || two.at(path) != bytes) differing.push_back(path);
    // The loop above looks only at files of the first pack. A file that exists only in the second
    // shows up as a difference in size, with the list still empty.
    EXPECT_TRUE(differing.empty() && one.size() == two.size())
        << differing.size() << " file(s) differ, first " << (differing.empty() ? "-" : differing.front());
}

// Every picture lands on the sheet: three pictures of one colour each show
// up in it, each shrunk into its own cell.
TEST(Tool, TheContactSheetShowsEveryPicture) {
    Workspace w("sheet");
    w.write("m.txt",
            "red.png   | 300x60 | rect | #FF0000 | -\n"
            "g/green.png | 40x40 | rect | #00FF00 | -\n"
            "g/blue.png  | 40x400 | rect | #0000FF | -\n"
            "MP3/a.mp3 | 0.1s | beep | - | -\n");
    ASSERT_EQ(w.run(), 0) << w.messages;
    const fs::path sheet = w.root / "sheet.png";
    // The sheet is drawn from a pack already written, so the run above has to fill the out folder
    // first.
    ASSERT_EQ(w.tool("--sheet '" + sheet.string() + "' '" + w.manifest.string() + "' '" + w.out.string() + "'"), 0)
        << w.messages;
    SDL_Surface* raw = IMG_Load(sheet.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on either byte order, which
    // the pixel loop relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    // How many pixels of each pure colour; a picture larger than its cell is shrunk.
    std::map<uint32_t, int> seen;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // Rows are stepped by pitch, their length in bytes, which may be more than four times
            // the width.
            const uint8_t* q = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            seen[(uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2]]++;
        }
    const int width = s->w, height = s->h;
    SDL_FreeSurface(s);
    EXPECT_GT(seen[0xFF0000], 0) << "the red picture is missing";
    // The count is exact: 1600 pixels means the picture is not scaled and nothing else on the
    // sheet is pure green. The two shrunk pictures are only checked against bounds.
    EXPECT_EQ(seen[0x00FF00], 40 * 40) << "the small green picture is shown at its own size";
    EXPECT_GT(seen[0x0000FF], 0) << "the blue picture is missing";
    EXPECT_LT(seen[0xFF0000], 300 * 60) << "the wide picture is not shrunk into its cell";
    EXPECT_LT(seen[0x0000FF], 40 * 400) << "the tall picture is not shrunk into its cell";
    EXPECT_LT(height, 400) << "three pictures in two groups fit a few rows (sheet " << width << "x" << height << ")";
}

TEST(Tool, SweepsOnlyFilesItWroteAndOnlyAfterASuccess) {
    Workspace w("sweep");
    w.write("m.txt", "a.png | 8x8 | rect | - | -\nb.png | 8x8 | rect | - | -\n");
    ASSERT_EQ(w.run(), 0) << w.messages;
    std::ofstream(w.out / "mine.txt") << "not the tool's";

    // A failing run leaves the pack as it was.
    w.write("m.txt", "a.png | 8x8 | rect | - | -\nc.png | 8x8 | nosuchshape | - | -\n");
    EXPECT_EQ(w.run(), 1);
    // The failing manifest no longer lists b.png, so a sweep after that run would have deleted it.
    // Its presence shows that the sweep waits for success.
    EXPECT_TRUE(fs::exists(w.out / "b.png"));

    w.write("m.txt", "a.png | 8x8 | rect | - | -\n");
    ASSERT_EQ(w.run(), 0) << w.messages;
    EXPECT_TRUE(fs::exists(w.out / "a.png"));
    EXPECT_FALSE(fs::exists(w.out / "b.png")) << "an asset dropped from the manifest stayed in the pack";
    EXPECT_TRUE(fs::exists(w.out / "mine.txt")) << "the sweep removed a file the tool never wrote";
}

} // namespace
