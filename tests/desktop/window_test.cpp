// The desktop window: without a display to show it on, the player says so
// and fails instead of running in a window nobody can see; under a virtual
// display a game clicked in it replays headless to the same end.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "desktop/Shell.h"
#include "desktop/command_line.h"
#include "engine/base/Ref.h"
#include "engine/platform_testing.h"
#include "engine/process_testing.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace {

TEST(Window, WithoutADisplayThePlayerSaysSoAndFails) {
    velvo_test::TempFolder data;
    // --frames bounds the run should a window open after all.
    const auto run = desktop_test::runVelvo("--frames 120",
                                            "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER VELVO_DATA_DIR='" +
                                                data.path() + "'",
                                            data.path() + "log");
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("velvo: no display"), std::string::npos) << run.log;
}

} // namespace

namespace {

using desktop_test::TraceLine;

// The last whole line the running game has written to its trace.
TraceLine lastTraceLine(const std::string& path) {
    const std::string text = desktop_test::readWhole(path);
    const auto end = text.rfind('\n');
    if (end == std::string::npos) return {};
    const auto start = text.rfind('\n', end - 1);
    return desktop_test::traceLine(text.substr(start == std::string::npos ? 0 : start + 1, end - start - 1));
}

// Clicks and keys through the X server, as a person's would arrive.
class SyntheticInput {
public:
    SyntheticInput(std::string display, std::string xdotool) : display_(std::move(display)), xdotool_(std::move(xdotool)) {}

    // Waits (bounded) for the window named velvo; false when it never shows.
    bool findWindow() {
        const std::string line = "DISPLAY=" + display_ + " timeout 30 '" + xdotool_ + "' search --sync --name '^velvo$'";
        FILE* pipe = ::popen(line.c_str(), "r");
        if (!pipe) return false;
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof buffer, pipe)) window_ = std::strtoul(buffer, nullptr, 10);
        ::pclose(pipe);
        return window_ != 0;
    }
    // A left click at window coordinates (origin top left).
    void click(int x, int y) {
        run({"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y), "click", "1"});
    }
    void key(const char* name) { run({"key", "--window", std::to_string(window_), name}); }

private:
    void run(std::vector<std::string> args) {
        args.insert(args.begin(), xdotool_);
        velvo_test::Child tool(args, {"DISPLAY=" + display_});
        EXPECT_EQ(tool.wait(), 0) << "xdotool " << args[1];
    }

    std::string display_, xdotool_;
    unsigned long window_ = 0;
};

// A game clicked in the window under a virtual display is recorded; the file,
// replayed headless, plays the same frames to the same summary and the same
// picture. On the way: a click starts the run, clicks fire, Esc asks "EXIT
// TO MENU?" in the run and "QUIT THE GAME?" on the menu, and yes quits with
// status 0. Every wait is for what the game's trace shows, with a generous bound.
TEST(Window, AGameClickedInTheWindowReplaysHeadlessToTheSameEnd) {
    const std::string xdotool = velvo_test::findProgram("xdotool");
    if (velvo_test::findProgram("Xvfb").empty() || xdotool.empty())
        GTEST_SKIP() << "no Xvfb or xdotool (scripts/setup installs them with VELVO_WITH_XVFB=1)";
    velvo_test::VirtualDisplay display;
    if (!display.ready()) GTEST_SKIP() << "Xvfb did not start on " << display.name();

    velvo_test::TempFolder work, windowData, replayData;
    const std::string recording = work.path() + "game.txt", trace = work.path() + "window.trace";
    constexpr unsigned kPictureFrame = 400;
    // The software renderer draws the window as it draws headless pictures.
    velvo_test::Child player({desktop_test::kVelvo, "--record", recording, "--trace", trace, "--screenshots",
                              work.path() + "window", "--screenshot-at", std::to_string(kPictureFrame)},
                             {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                              "VELVO_DATA_DIR=" + windowData.path(), "ASAN_OPTIONS=detect_leaks=0"},
                             work.path() + "window.out");
    ASSERT_TRUE(player.started());
    SyntheticInput input(display.name(), xdotool);
    ASSERT_TRUE(input.findWindow()) << "no window named velvo";

    auto waitFor = [&](const std::function<bool(const TraceLine&)>& seen, const char* what) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until && player.running()) {
            if (seen(lastTraceLine(trace))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the window never showed " << what << "; last: " << lastTraceLine(trace).text;
        return false;
    };
    auto screen = [&](const char* name) {
        return waitFor([name](const TraceLine& l) { return l.screen == name; }, name);
    };
    auto frame = [&](unsigned at) { return waitFor([at](const TraceLine& l) { return l.frame >= at; }, "its frame"); };
    // The window is 450 × 800; the dialogs' yes button sits left of their
    // middle: 0.3 of a panel 0.7 of the width wide, just under half the height.
    const int middleX = 225, middleY = 400, yesX = 162, yesY = 402;

    ASSERT_TRUE(screen("menu"));
    input.click(middleX, middleY);
    ASSERT_TRUE(screen("run"));
    for (int shot = 0; shot < 4; ++shot) {
        ASSERT_TRUE(frame(lastTraceLine(trace).frame + 40));
        input.click(middleX, middleY);
    }
    ASSERT_TRUE(frame(kPictureFrame + 1));
    input.key("Escape");
    ASSERT_TRUE(screen("exit")) << "Esc in a run asks to leave it";
    input.click(yesX, yesY);
    ASSERT_TRUE(screen("menu")) << "yes leads to the menu";
    input.key("Escape");
    ASSERT_TRUE(screen("exit")) << "Esc on the menu asks to quit";
    input.click(yesX, yesY);
    ASSERT_EQ(player.wait(), 0) << "yes quits";

    const auto played = desktop_test::readTrace(trace);
    const bool fired = std::any_of(played.begin(), played.end(), [](const TraceLine& l) {
        return l.screen == "run" && l.text.find(" shots 0") == std::string::npos;
    });
    EXPECT_TRUE(fired) << "the clicks in the run fired";

    const auto replayed = desktop_test::runVelvo(
        "--headless --replay '" + recording + "' --trace '" + work.path() + "replay.trace' --screenshots '" +
            work.path() + "replay' --screenshot-at " + std::to_string(kPictureFrame),
        "VELVO_DATA_DIR='" + replayData.path() + "'", work.path() + "replay.log");
    ASSERT_EQ(replayed.status, 0) << replayed.log;
    EXPECT_EQ(desktop_test::summaryFigures(replayed.output),
              desktop_test::summaryFigures(desktop_test::readWhole(work.path() + "window.out")));
    const auto again = desktop_test::readTrace(work.path() + "replay.trace");
    ASSERT_EQ(again.size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(again[i].text, played[i].text) << "the games part at frame " << i + 1;

    // The window's buffer keeps a blend's rounding of its own: a level or two.
    const std::string picture = velvo::screenshotName(kPictureFrame);
    ve::TextureCache* cache = ve::TextureCache::getInstance();
    ve::Texture2D* shown = cache->addImage(work.path() + "window/" + picture);
    ve::Texture2D* drawn = cache->addImage(work.path() + "replay/" + picture);
    ASSERT_TRUE(shown && drawn);
    ASSERT_EQ(shown->getPixelsWide(), drawn->getPixelsWide());
    ASSERT_EQ(shown->getPixelsHigh(), drawn->getPixelsHigh());
    const auto& a = shown->getPixels();
    const auto& b = drawn->getPixels();
    std::size_t far = 0;
    for (std::size_t i = 0; i < a.size(); ++i) far += std::abs(int(a[i]) - int(b[i])) > 3;
    EXPECT_EQ(far, 0u) << "channels differing by more than 3 between the window's frame and the replay's";
    cache->removeAllTextures();
    ve::AutoreleasePool::current().drain();
}

} // namespace
