// The desktop player: its command line, pointer mapping, and the built
// executable run headless (screenshots) and in a window under a virtual X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "desktop/Shell.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "platform_testing.h"
#include "process_testing.h"
#include "render_fixture.h"

using velvo::ShellOptions;

namespace {

bool parse(std::vector<const char*> args, ShellOptions& options, std::string& error) {
    args.insert(args.begin(), "velvo");
    return velvo::parseShellOptions(int(args.size()), args.data(), options, error);
}

using velvo_test::Child;
using velvo_test::findProgram;

const std::string kVelvo = VELVO_BINARY_DIR "/velvo";

} // namespace

TEST(ShellOptions, ParsesWhatTheDocumentationPromises) {
    ShellOptions o;
    std::string error;
    velvo_test::TempFolder art, more;
    const std::string artPath = art.path(), moreOption = "--resources=" + more.path();
    ASSERT_TRUE(parse({"--headless", "--frames", "120", "--seed", "42", "--size", "720x1280", "--screenshots",
                       "/tmp/shots", "--every", "30", "--resources", artPath.c_str(), moreOption.c_str(),
                       "--autoplay"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120u);
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.screenshotsDir, "/tmp/shots");
    EXPECT_EQ(o.every, 30u);
    EXPECT_EQ(o.resources, (std::vector<std::string>{art.path(), more.path()}));
    EXPECT_TRUE(o.autoplay);

    ShellOptions defaults;
    ASSERT_TRUE(parse({}, defaults, error));
    EXPECT_FALSE(defaults.headless);
    EXPECT_EQ(defaults.width, 450);
    EXPECT_EQ(defaults.height, 800);
    EXPECT_EQ(defaults.frames, 0u);
    EXPECT_FALSE(defaults.seedGiven);
    EXPECT_EQ(defaults.every, 60u);
}

TEST(ShellOptions, RejectsBadInputWithAReason) {
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"},           {"--frames", "-1"},        {"--frames", "ten"},    {"--size", "720"},
        {"--size", "10x10"},    {"--size", "720x"},        {"--seed", "1.5"},      {"--every", "0"},
        {"--resources", "/no/such/folder"},
        {"--bogus"},            {"--headless=yes"},        {"--screenshots", "d"}, {"--resources", ""},
        {"--size", "99999x10"},
    };
    for (const auto& args : bad) {
        ShellOptions o;
        std::string error;
        std::string shown;
        for (const char* a : args) shown += std::string(a) + " ";
        EXPECT_FALSE(parse(args, o, error)) << shown;
        EXPECT_FALSE(error.empty()) << shown;
    }
}

TEST(ShellOptions, ScreenshotNamesAndPointerMapping) {
    EXPECT_EQ(velvo::screenshotName(120), "frame_000120.png");
    EXPECT_EQ(velvo::screenshotName(7), "frame_000007.png");
    struct Case {
        ve::Vec2 window, world;
    };
    // A 450 × 800 window showing a 900 × 1600 design.
    const Case cases[] = {{{0, 0}, {0, 1600}}, {{450, 800}, {900, 0}}, {{225, 200}, {450, 1200}}};
    for (const Case& c : cases)
        EXPECT_EQ(velvo::windowToWorld(c.window, {450, 800}, {900, 1600}), c.world)
            << c.window.x << ", " << c.window.y;
}

TEST(ShellRun, HeadlessWritesTheScreenshotsItWasAskedFor) {
    const velvo_test::TempFolder shots, data;
    std::string dir = shots.path() + "shots";
    Child run({kVelvo, "--headless", "--frames", "150", "--every", "60", "--screenshots", dir, "--seed", "5",
               "--size", "300x500"},
              {"VELVO_DATA_DIR=" + data.path()});
    ASSERT_TRUE(run.started());
    ASSERT_EQ(run.wait(2 * velvo_test::kEventLimit), 0);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"frame_000060.png", "frame_000120.png"}));
    ve::Texture2D* shot = ve::TextureCache::getInstance()->addImage(dir + "/frame_000120.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getPixelsWide(), 300);
    EXPECT_EQ(shot->getPixelsHigh(), 500);
    // A real picture of the running game, not a blank frame: something is drawn
    // over the backdrop that fills the corner.
    const auto corner = render_test::pixelOf(shot->getPixels(), 300, 2, 2);
    EXPECT_EQ(corner.a, 255);
    bool drawnOver = false;
    for (int y = 0; y < 500 && !drawnOver; y += 2)
        for (int x = 0; x < 300 && !drawnOver; x += 2)
            drawnOver = !render_test::near(render_test::pixelOf(shot->getPixels(), 300, x, y), corner, 8);
    EXPECT_TRUE(drawnOver) << "frame 120 is one flat colour";
    ve::TextureCache::getInstance()->removeAllTextures();
    ve::AutoreleasePool::current().drain();
}

// The headless loop draws only the frames it takes a picture of: the others
// are stepped and never drawn, not even into a renderer that keeps no pixels.
class ShellDrawing : public velvo_test::EngineServicesTest {
protected:
    // Counts the times the scene is drawn.
    class DrawCounter : public ve::Node {
    public:
        static DrawCounter* create() { return ve::createObject<DrawCounter>(); }
        void draw(ve::Renderer&, const ve::AffineTransform&) override { ++draws; }
        int draws = 0;
    };
    class CountingApp : public ve::Application {
    public:
        explicit CountingApp(int& draws) : draws_(draws) {}
        bool applicationDidFinishLaunching() override {
            ve::Scene* scene = ve::Scene::create();
            counter_ = DrawCounter::create();
            scene->addChild(counter_.get());
            ve::Director::getInstance()->runWithScene(scene);
            return true;
        }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
        ~CountingApp() override { draws_ = counter_ ? counter_->draws : -1; }

    private:
        int& draws_;
        ve::RefPtr<DrawCounter> counter_;
    };

    // Draws seen over a headless run of `arguments`.
    int drawsOver(std::vector<const char*> arguments) {
        ShellOptions options;
        std::string error;
        EXPECT_TRUE(parse(arguments, options, error)) << error;
        int draws = -1;
        EXPECT_EQ(velvo::runShell(options, "", [&](const ShellOptions&) { return new CountingApp(draws); }), 0);
        return draws;
    }
};

TEST_F(ShellDrawing, HeadlessFramesWithoutAPictureAreNotDrawn) {
    const std::string shots = folderPath() + "shots";
    // The picture run first: frames are counted from the process's first
    // frame, which a second run in the same process does not start from.
    EXPECT_EQ(drawsOver({"--headless", "--frames", "150", "--size", "64x64", "--screenshots", shots.c_str(),
                         "--every", "60"}),
              2)
        << "frames 60 and 120 only";
    EXPECT_EQ(drawsOver({"--headless", "--frames", "150", "--size", "64x64"}), 0);
}

TEST(ShellRun, BadOptionsExitWithUsage) {
    Child run({kVelvo, "--frames", "x"});
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.wait(), 2);
}

TEST(ShellRun, WindowedStartsUnderAVirtualDisplayAndExitsAfterItsFrames) {
    velvo_test::VirtualDisplay display;
    if (findProgram("Xvfb").empty()) GTEST_SKIP() << "no Xvfb binary: the windowed start-up cannot be checked here";
    if (!display.ready()) GTEST_SKIP() << "Xvfb did not start on " << display.name();

    // The X and desktop-bus client libraries keep a few buffers to the end of
    // the process; in a sanitizer build that must not count as the player failing.
    const velvo_test::TempFolder data;
    Child player({kVelvo, "--frames", "30"}, {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11",
                                              "VELVO_DATA_DIR=" + data.path(),
                                              "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(player.started());
    EXPECT_EQ(player.wait(), 0) << "30 frames at 60 per second take half a second";
}
