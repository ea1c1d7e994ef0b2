// --record and --replay: a game saved as a small file plays again exactly,
// headless or in the window; a hand-written file drives the game with taps
// at given frames; a bad file is refused by its line before anything runs.
#include <filesystem>
#include <fstream>
#include <regex>

#include "desktop/Shell.h"
#include "desktop/command_line.h"
#include "engine/platform_testing.h"

namespace {

using desktop_test::parse;

using desktop_test::readTrace;
using desktop_test::runVelvo;
using desktop_test::summaryFigures;

// The stream is a temporary that closes at the end of the statement, so the whole text is in the
// file before velvo is started to read it.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// One shell word that points velvo at the given folder. Giving each run its own folder keeps one
// run's stored progress from changing the next.
std::string dataDir(const velvo_test::TempFolder& folder) { return "VELVO_DATA_DIR='" + folder.path() + "'"; }

TEST(InputOptions, FramesForPicturesAreKeptAscendingOnce) {
    velvo::ShellOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--screenshots", "d", "--screenshot-at", "600,30,600", "--record", "r.txt",
                       "--trace", "t.txt"},
                      o, error))
        << error;
    // The list is sorted and the repeated frame dropped: "600,30,600" becomes 30, 600.
    EXPECT_EQ(o.screenshotFrames, (std::vector<unsigned>{30, 600}));
    EXPECT_EQ(o.recordFile, "r.txt");
    EXPECT_EQ(o.traceFile, "t.txt");
    // In the window, pictures at given frames are read back from it.
    velvo::ShellOptions window;
    // The error table below refuses --screenshots on its own in the window. Adding --screenshot-at
    // is what makes it acceptable without --headless.
    EXPECT_TRUE(parse({"--screenshots", "d", "--screenshot-at", "5"}, window, error)) << error;
}

TEST(InputOptions, RefuseWhatIsMalformedOrDoesNotGoTogether) {
    // Each row gives the arguments and a piece of the message they must produce. The first three
    // cover frame 0, an empty item between commas and a word. The rest are options that lack a
    // partner, exclude each other or miss their value.
    desktop_test::expectRefused({
        {{"--headless", "--screenshots", "d", "--screenshot-at", "0"}, "frames above 0"},
        {{"--headless", "--screenshots", "d", "--screenshot-at", "1,,2"}, "frames above 0"},
        {{"--headless", "--screenshots", "d", "--screenshot-at", "ten"}, "frames above 0"},
        {{"--headless", "--screenshot-at", "5"}, "--screenshot-at needs --screenshots"},
        {{"--headless", "--screenshots", "d", "--screenshot-at", "5", "--every", "5"}, "give one"},
        {{"--screenshots", "d"}, "--screenshots works with --headless"},
        {{"--headless", "--replay", "f", "--autoplay"}, "leave out --autoplay"},
        {{"--headless", "--tour", "d", "--record", "f"}, "leave out --record and --replay"},
        {{"--record"}, "--record needs a file"},
    });
}

TEST(Replay, ABadFileIsRefusedByItsLineBeforeAnythingRuns) {
    const std::string header = "velvo-input version 1 seed 1 size 450x800\n";
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"another format version", "# written by a later velvo\nvelvo-input version 2 seed 1 size 450x800\n", 2,
         "format version 2 is not supported"},
        {"a malformed line", header + "10 down 0.5\n", 2, "expected \"FRAME down|move|up X Y\""},
        {"words after the back key", header + "10 back 0.5 0.5\n", 2, "expected"},
        {"an unknown kind", header + "10 tap 0.5 0.5\n", 2, "unknown kind \"tap\""},
        {"a frame going backwards", header + "10 down 0.5 0.5\n\n9 up 0.5 0.5\n", 4,
         "frame 9 comes after frame 10"},
        {"frame 0", header + "0 back\n", 2, "frames count from 1"},
        {"x above 1", header + "10 down 1.5 0.5\n", 2, "x 1.5 is outside 0..1"},
        {"y below 0", header + "10 down 0.5 -0.01\n", 2, "y -0.01 is outside 0..1"},
        {"a coordinate that is no number", header + "10 move 0.5 half\n", 2, "y must be a number"},
        {"an event after the run's end", "velvo-input version 1 seed 1 size 450x800 frames 20\n21 back\n", 2,
         "after the run's last frame 20"},
        {"no header", "# nothing but a comment\n10 down 0.5 0.5\n", 2, "the header must read"},
        {"an empty file", "", 1, "no header line"},
        {"a broken size", "velvo-input version 1 seed 1 size 450\n", 1, "the size must be WxH"},
    };
    for (const Case& c : cases) {
        // The script and the log go into `work` and only the game's own data into `data`. A log
        // written to `data` would break the emptiness check at the end.
        velvo_test::TempFolder work, data;
        const std::string file = work.path() + "input.txt";
        writeText(file, c.text);
        const auto run = runVelvo("--headless --replay '" + file + "'", dataDir(data), work.path() + "log");
        // Status 2 is a refusal, so neither a normal run nor a process that did not exit normally,
        // which runVelvo reports as -1, can pass.
        EXPECT_EQ(run.status, 2) << c.what;
        // The message must start with the file's path and line, so whoever wrote the script can go
        // straight to the place.
        const std::string expected = file + ": line " + std::to_string(c.line) + ": ";
        EXPECT_NE(run.log.find(expected), std::string::npos) << c.what << ": expected \"" << expected << "\" in "
                                                             << run.log;
        EXPECT_NE(run.log.find(c.says), std::string::npos) << c.what << ": expected \"" << c.says << "\" in "
                                                           << run.log;
        // The refusal has to come before the game opens its store, so nothing at all may have been
        // created there.
        EXPECT_TRUE(std::filesystem::is_empty(data.path())) << c.what << ": the data folder was written";
    }
}

// The menu refuses taps in the bottom 5 % of the screen: a scripted tap at
// 3 % of the height leaves the menu up, the next one in the middle starts
// the run, and the pictures at those frames go with the script.
TEST(Replay, AHandWrittenTapLowOnTheMenuDoesNotStartTheRunTheMiddleOneDoes) {
    velvo_test::TempFolder work, data;
    const std::string script = work.path() + "taps.txt", trace = work.path() + "trace", shots = work.path() + "shots";
    // The header gives no length, so the run stops at the last event, frame 360. Each tap goes
    // down and up within a single frame.
    writeText(script,
              "# the loading screen has gone by frame 300\n"
              "velvo-input version 1 seed 5 size 450x800\n"
              "300 down 0.5 0.03  # 3 % of the height, from the bottom\n"
              "300 up 0.5 0.03\n"
              "360 down 0.5 0.5\n"
              "360 up 0.5 0.5\n");
    const auto run = runVelvo("--headless --replay '" + script + "' --trace '" + trace + "' --screenshots '" + shots +
                                  "' --screenshot-at 300,360",
                              dataDir(data), work.path() + "log");
    ASSERT_EQ(run.status, 0) << run.log;
    const auto lines = readTrace(trace);
    ASSERT_EQ(lines.size(), 360u) << "the replay ends with its last event";
    // Frame n is at index n - 1. The range starts ten frames before the low tap and runs up to the
    // frame before the middle one, so it shows the menu both before and after the refused tap.
    for (unsigned frame = 290; frame < 360; ++frame)
        EXPECT_EQ(lines[frame - 1].screen, "menu") << lines[frame - 1].text;
    // The tap takes effect in the very frame it is scripted for: the trace line of frame 360
    // already names the run.
    EXPECT_EQ(lines[359].screen, "run") << "the tap in the middle starts the run: " << lines[359].text;

    std::vector<std::string> pictures;
    for (const auto& e : std::filesystem::directory_iterator(shots)) pictures.push_back(e.path().filename());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // The frame number is padded to six digits, which makes name order the same as frame order.
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, (std::vector<std::string>{"frame_000300.png", "frame_000360.png"}));
}

// The bot plays (completes a level, misses, dies and restarts); its taps are
// recorded; the recording, replayed without the bot, plays the same frames.
TEST(Replay, ABotGameRecordedHeadlessReplaysFrameByFrame) {
    // The bot's game and its replay each start from an empty data folder. A best score or setting
    // left by the first could otherwise change the second.
    velvo_test::TempFolder work, first, second;
    const std::string recording = work.path() + "game.txt";
    const auto played = runVelvo("--headless --autoplay --bot-miss 0.3 --seed 5 --frames 2400 --record '" +
                                     recording + "' --trace '" + work.path() + "played'",
                                 dataDir(first), work.path() + "log1");
    ASSERT_EQ(played.status, 0) << played.log;
    const std::string file = desktop_test::readWhole(recording);
    // The header alone has to carry all that the replay is not told on its command line. Its
    // frames value also keeps the stretch after the last tap, which would be lost if the replay
    // ended with the last event.
    EXPECT_NE(file.find("velvo-input version 1 seed 5 size 450x800 frames 2400\n"), std::string::npos) << file;
    EXPECT_GT(std::count(file.begin(), file.end(), '\n'), 10) << "the bot's taps are in the file";

    // Nothing but the file: its seed, size and length.
    const auto replayed = runVelvo("--headless --replay '" + recording + "' --trace '" + work.path() + "replayed'",
                                   dataDir(second), work.path() + "log2");
    ASSERT_EQ(replayed.status, 0) << replayed.log;
    // The two summaries open with different words for who played, so only the figures after them
    // are compared.
    EXPECT_EQ(summaryFigures(replayed.output), summaryFigures(played.output));
    const auto a = readTrace(work.path() + "played"), b = readTrace(work.path() + "replayed");
    ASSERT_EQ(a.size(), 2400u);
    ASSERT_EQ(b.size(), a.size());
    // Stops at the first frame that differs, since once the games part the later lines would
    // differ too and bury the cause.
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(b[i].text, a[i].text) << "the games part at frame " << i + 1;
    // Guards the test's own worth: a seed and miss chance that led to no completed level or no
    // death would leave restarts and level changes untested. The [1-9] rejects a count of 0.
    EXPECT_TRUE(std::regex_search(played.output, std::regex("levels [1-9].* game overs [1-9]")))
        << "the stretch should hold a completed level and a death: " << played.output;
}

// The window steps by the real clock; fed from a file it plays the frames
// the headless replay plays, whatever the clock did.
TEST(Replay, TheWindowReplaysTheFramesHeadlessReplays) {
    // As above, separate folders give both runs the same empty start. The recording is made
    // headless and only the replay uses the window.
    velvo_test::TempFolder work, first, second;
    const std::string recording = work.path() + "game.txt";
    const auto played = runVelvo("--headless --autoplay --seed 8 --frames 360 --record '" + recording +
                                     "' --trace '" + work.path() + "played'",
                                 dataDir(first), work.path() + "log1");
    ASSERT_EQ(played.status, 0) << played.log;
    // Leaving out --headless selects the window, and SDL's dummy video driver lets it open on a
    // machine without a screen.
    const auto window = runVelvo("--replay '" + recording + "' --trace '" + work.path() + "window'",
                                 "SDL_VIDEODRIVER=dummy " + dataDir(second), work.path() + "log2");
    // Skips only when velvo failed and its log says there is no display. Any other failure goes on
    // to the assertion below and counts.
    if (window.status != 0 && window.log.find("no display") != std::string::npos)
        GTEST_SKIP() << "no window could be opened here";
    ASSERT_EQ(window.status, 0) << window.log;
    EXPECT_EQ(summaryFigures(window.output), summaryFigures(played.output));
    // The two trace files must match as whole texts, so a missing or extra frame fails just as a
    // changed one does.
    EXPECT_EQ(desktop_test::readWhole(work.path() + "window"), desktop_test::readWhole(work.path() + "played"));
}

} // namespace
