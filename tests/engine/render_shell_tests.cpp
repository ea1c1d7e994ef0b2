// The desktop player: its command line, pointer mapping, and the built
// executable run headless (screenshots) and in a window under a virtual X server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "render_fixture.h"

// Checks the desktop player at three levels: option parsing and small helpers called directly, the
// shell loop run inside the test process, and the built executable started as a child process.
// In-process runs hand the shell an application whose single node counts its draws, so the test
// learns what was rendered without looking at pixels. Runs of the executable go through a small
// process wrapper that must have started before it is waited on, and are judged by exit code and
// by the files left behind. The in-process runs change engine singletons, so their fixture saves
// and restores that state.
extern char** environ;

using velvo::ShellOptions;

namespace {

// Puts a program name in front, because the parser takes an argv as main() receives it. The list
// is taken by value, so the caller's arguments stay as they were.
bool parse(std::vector<const char*> args, ShellOptions& options, std::string& error) {
    args.insert(args.begin(), "velvo");
    return velvo::parseShellOptions(int(args.size()), args.data(), options, error);
}

// A child process; killed (and reaped) if still running when this goes.
class Child {
public:
    // The pointer arrays borrow from strings that live until the constructor returns, which is
    // long enough because posix_spawn has handed them to the child by then.
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The extra variables go in ahead of the inherited ones, so a front-to-back lookup meets
        // them before an inherited variable of the same name.
        std::vector<std::string> env(extraEnv);
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        // Pointers are collected only once env is complete: growing the vector could move its
        // strings and leave earlier pointers dangling.
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only standard output is silenced; standard error stays inherited, so the child's
        // complaints still show in the test log.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // posix_spawn does not search PATH, so the first argument has to be a path to the program.
        // It reports failure by returning an error number, and pid_ is then put back to -1 for
        // started() to see.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        // A child already reaped must not be signalled, since the system may have given its pid to
        // another process. The waitpid below blocks until the child has gone, so no zombie is
        // left.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // Exit code, or -1 when it has not ended within `seconds` (or died of a signal).
    int wait(double seconds) {
        // Polls every 20 ms against the steady clock, which changes to the system time do not
        // disturb. Call it only when started() is true, because waitpid reads a pid of -1 as any
        // child.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // Finding the child ended also reaps it and drops its status, so wait() cannot give the exit
    // code afterwards.
    bool running() {
        int status;
        if (exited_) return false;
        if (waitpid(pid_, &status, WNOHANG) == pid_) exited_ = true;
        return !exited_;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

const std::string kVelvo = VELVO_BINARY_DIR "/velvo";

// An empty result means neither place holds an executable Xvfb, and the windowed test then skips
// itself.
std::string findXvfb() {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (access(p, X_OK) == 0) return p;
    return "";
}

} // namespace

TEST(ShellOptions, ParsesWhatTheDocumentationPromises) {
    ShellOptions o;
    std::string error;
    // Resources are given twice, once as a separate value and once after an equals sign: both
    // spellings must work, and repeats must add up in the order given.
    ASSERT_TRUE(parse({"--headless", "--frames", "120", "--seed", "42", "--size", "720x1280", "--screenshots",
                       "/tmp/shots", "--every", "30", "--resources", "art", "--resources=more", "--autoplay"},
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
    EXPECT_EQ(o.resources, (std::vector<std::string>{"art", "more"}));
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
        {"--bogus"},            {"--headless=yes"},        {"--screenshots", "d"}, {"--resources", ""},
        {"--size", "99999x10"},
    };
    // Each row gets fresh options and an empty error, so a message left by one row cannot satisfy
    // the check for the next.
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
    // The design is twice the window's size and its y axis points up. Window (225, 200) gives x =
    // 225 × 2 = 450 and y = (800 − 200) × 2 = 1200.
    for (const Case& c : cases)
        EXPECT_EQ(velvo::windowToWorld(c.window, {450, 800}, {900, 1600}), c.world)
            << c.window.x << ", " << c.window.y;
}

TEST(ShellRun, HeadlessWritesTheScreenshotsItWasAskedFor) {
    // The test only names the shots subfolder; the player has to create it, or listing it below
    // would throw.
    std::string dir = render_test::freshFolder("shell_headless") + "shots";
    Child run({kVelvo, "--headless", "--frames", "150", "--every", "60", "--screenshots", dir, "--seed", "5",
               "--size", "300x500"},
              {"VELVO_DATA_DIR=" + render_test::freshFolder("shell_data")});
    ASSERT_TRUE(run.started());
    ASSERT_EQ(run.wait(60), 0);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
    // Directory iteration comes in no set order, so the names are sorted before comparing. With
    // 150 frames and a picture every 60, only 60 and 120 fall within the run.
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
    // Looks at every second pixel each way and stops at the first that differs from the corner by
    // more than the tolerance of 8.
    for (int y = 0; y < 500 && !drawnOver; y += 2)
        for (int x = 0; x < 300 && !drawnOver; x += 2)
            drawnOver = !render_test::near(render_test::pixelOf(shot->getPixels(), 300, x, y), corner, 8);
    EXPECT_TRUE(drawnOver) << "frame 120 is one flat colour";
    // Empties the cache and then the autorelease pool so the picture does not linger into later
    // tests; shot must not be used after this.
    ve::TextureCache::getInstance()->removeAllTextures();
    ve::AutoreleasePool::current().drain();
}

// The headless loop draws only the frames it takes a picture of: the others
// are stepped and never drawn, not even into a renderer that keeps no pixels.
class ShellDrawing : public velvo_test::WritableFolderTest {
protected:
    // Counts the times the scene is drawn.
    class DrawCounter : public ve::Node {
    public:
        static DrawCounter* create() { return ve::createObject<DrawCounter>(); }
        void draw(ve::Renderer&, const ve::AffineTransform&) override { ++draws; }
        int draws = 0;
    };
    // Reports its count from the destructor, as the shell owns the application and the test never
    // holds it. The RefPtr keeps the counter alive even if the scene is released first. A result
    // of -1 means launching never got as far as making the counter.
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

    // Puts back the resource roots, audio backend and frame size, which belong to singletons
    // shared by the whole test process, before the base class does its own clean-up.
    void TearDown() override {
        ve::FileUtils::getInstance()->setResourceRoots(savedRoots_);
        ve::AudioEngine::setBackend(ve::AudioEngine::Backend::Automatic);
        ve::Director::getInstance()->setFrameSize(savedFrame_);
        WritableFolderTest::TearDown();
    }

    // Draws seen over a headless run of `arguments`.
    int drawsOver(std::vector<const char*> arguments) {
        ShellOptions options;
        std::string error;
        EXPECT_TRUE(parse(arguments, options, error)) << error;
        // Written through the application's reference, so it is only meaningful once runShell has
        // returned and the application has been destroyed. Starting at -1 keeps a run that never
        // reported from passing as zero draws.
        int draws = -1;
        EXPECT_EQ(velvo::runShell(options, "", [&](const ShellOptions&) { return new CountingApp(draws); }), 0);
        return draws;
    }

private:
    // These initialisers run when the fixture is constructed, before the test body can start a
    // shell, so they hold the values from before the run.
    std::vector<std::string> savedRoots_ = ve::FileUtils::getInstance()->getResourceRoots();
    ve::Size savedFrame_ = ve::Director::getInstance()->getFrameSize();
};

TEST_F(ShellDrawing, HeadlessFramesWithoutAPictureAreNotDrawn) {
    const std::string shots = render_test::freshFolder("shell_draws") + "shots";
    EXPECT_EQ(drawsOver({"--headless", "--frames", "150", "--size", "64x64"}), 0);
    EXPECT_EQ(drawsOver({"--headless", "--frames", "150", "--size", "64x64", "--screenshots", shots.c_str(),
                         "--every", "60"}),
              2)
        << "frames 60 and 120 only";
}

TEST(ShellRun, BadOptionsExitWithUsage) {
    Child run({kVelvo, "--frames", "x"});
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.wait(10), 2);
}

TEST(ShellRun, WindowedStartsUnderAVirtualDisplayAndExitsAfterItsFrames) {
    std::string xvfb = findXvfb();
    if (xvfb.empty()) GTEST_SKIP() << "no Xvfb binary: the windowed start-up cannot be checked here";
    // A display number nobody uses.
    int display = 90;
    while (display < 200 && (std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock") ||
                             std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display))))
        ++display;
    // Declared before the player, so it is destroyed after it: the display outlives its client
    // even when an assertion leaves the test early.
    Child server({xvfb, ":" + std::to_string(display), "-screen", "0", "640x960x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.started());
    auto socket = "/tmp/.X11-unix/X" + std::to_string(display);
    // Waits up to 250 × 20 ms = 5 seconds for the socket that shows the server accepts clients,
    // and gives up at once if the server exits.
    for (int i = 0; i < 250 && !std::filesystem::exists(socket) && server.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!std::filesystem::exists(socket)) GTEST_SKIP() << "Xvfb did not start on :" << display;

    // The X and desktop-bus client libraries keep a few buffers to the end of
    // the process; in a sanitizer build that must not count as the player failing.
    Child player({kVelvo, "--frames", "30"}, {"DISPLAY=:" + std::to_string(display), "SDL_VIDEODRIVER=x11",
                                              "VELVO_DATA_DIR=" + render_test::freshFolder("shell_window"),
                                              "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(player.started());
    EXPECT_EQ(player.wait(30), 0) << "30 frames at 60 per second take half a second";
}
