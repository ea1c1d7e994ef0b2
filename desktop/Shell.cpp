/*
 * Turns a command line into options and plays one run of the application, in a window or headless.
 * parseShellOptions reads the arguments through two tables and then checks their combinations;
 * prepareReplay adds what a replay file says and the command line left open. runShell seeds the
 * random generator, sets up files, renderer and application, hands over to the tour, the headless
 * loop or the window loop, and shuts down in a fixed order. Both loops advance the Director by the
 * same kShellStep, so game time follows the count of frames and not the clock.
 */
#include "desktop/Shell.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "desktop/RunTrace.h"
#include "desktop/Tour.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/TimedInput.h"
#include "engine/platform/FileUtils.h"
#include "core/SPFileModel.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/ScreenshotWriter.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Window.h"

namespace velvo {

namespace {

// Frames the window loop may catch up after a stall before it drops time.
constexpr int kMaxCatchUpSteps = 4;

// A leading sign is refused first because strtoull would take "-1" and wrap it to the largest
// value. errno catches numbers too big for 64 bits, and *end catches text after the digits, as in
// "12x". out is written only on success, which shellSeed relies on.
bool parseUnsigned(const std::string& text, uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

// A chance: a plain decimal number from 0 to 1.
bool parseChance(const std::string& text, float& out) {
    // Limiting the characters keeps out what strtod would also take: signs, exponents, hex, "inf"
    // and "nan". So "0.25" passes and "1e-1" does not; "1.5" fails in the range check, and "1.2.3"
    // because strtod stops at the second point.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno || *end || !(v >= 0.0 && v <= 1.0)) return false;
    out = float(v);
    return true;
}

// "450x800" gives 450 and 800. The text is split at the first x, so "4x5x6" fails on its second
// number. The range is checked on the 64-bit values, before the casts, and a refused size leaves w
// and h as they were.
bool parseSize(const std::string& text, int& w, int& h) {
    auto x = text.find_first_of("xX");
    uint64_t a = 0, b = 0;
    if (x == std::string::npos || !parseUnsigned(text.substr(0, x), a) || !parseUnsigned(text.substr(x + 1), b))
        return false;
    if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
    w = int(a);
    h = int(b);
    return true;
}

// "120,600,30": frames above 0, kept ascending without repeats.
bool parseFrameList(const std::string& text, std::vector<unsigned>& frames) {
    // A repeated option replaces the earlier list and does not add to it.
    frames.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        uint64_t n = 0;
        // Without a comma, npos - start is still longer than the text, so substr takes all that is
        // left. An empty piece, as in "120,,600" or after a trailing comma, is refused by
        // parseUnsigned.
        if (!parseUnsigned(text.substr(start, comma - start), n) || n == 0 || n > 0xFFFFFFFFu) return false;
        frames.push_back(unsigned(n));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // FrameRecord searches this list with binary_search, which needs it sorted: "600,120,600"
    // becomes 120, 600.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return true;
}

using Setter = bool (*)(ShellOptions&, const std::string&);

// A folder or file name: anything but empty.
template <std::string ShellOptions::*field>
bool setText(ShellOptions& o, const std::string& v) {
    // The field is set even when the value is refused; parseShellOptions then stops with an error,
    // so the options must not be used after a failure.
    o.*field = v;
    return !v.empty();
}
// set returns false for a value it cannot use, and expects then completes the message "... needs
// ...".
struct ValueOption {
    const char* name;
    Setter set;
    const char* expects;
};

const ValueOption kValueOptions[] = {
    {"--frames", [](ShellOptions& o, const std::string& v) {
         uint64_t n;
         // Checked before the cast, so a count over 32 bits is refused and not wrapped. 0 passes:
         // it means no limit in the window and the default length when headless.
         if (!parseUnsigned(v, n) || n > 0xFFFFFFFFu) return false;
         o.frames = unsigned(n);
         return true;
     }, "a frame count"},
    {"--seed", [](ShellOptions& o, const std::string& v) {
         // Kept apart from the value because 0 is a valid seed and cannot stand for "not given".
         o.seedGiven = parseUnsigned(v, o.seed);
         return o.seedGiven;
     }, "a whole number"},
    {"--size", [](ShellOptions& o, const std::string& v) {
         o.sizeGiven = parseSize(v, o.width, o.height);
         return o.sizeGiven;
     }, "WxH (16..8192 each)"},
    {"--screenshots", setText<&ShellOptions::screenshotsDir>, "a folder"},
    {"--every", [](ShellOptions& o, const std::string& v) {
         uint64_t n;
         // wantsPicture takes a remainder by this number, so 0 must not get through.
         if (!parseUnsigned(v, n) || n == 0 || n > 0xFFFFFFFFu) return false;
         o.every = unsigned(n);
         o.everyGiven = true;
         return true;
     }, "a frame count above 0"},
    {"--demo", [](ShellOptions& o, const std::string& v) {
         o.demo = v;
         return !v.empty();
     }, "a demo name"},
    {"--screenshot-at", [](ShellOptions& o, const std::string& v) { return parseFrameList(v, o.screenshotFrames); },
     "frames above 0, separated by commas"},
    {"--record", setText<&ShellOptions::recordFile>, "a file"},
    {"--replay", setText<&ShellOptions::replayFile>, "a file"},
    {"--trace", setText<&ShellOptions::traceFile>, "a file"},
    {"--bot-miss", [](ShellOptions& o, const std::string& v) {
         o.botMissGiven = parseChance(v, o.botMiss);
         return o.botMissGiven;
     }, "a chance from 0 to 1"},
    {"--tour", setText<&ShellOptions::tourDir>, "a folder"},
    {"--resources", [](ShellOptions& o, const std::string& v) {
         std::error_code ec;
         // With the error_code, a path that cannot be looked up counts as no folder instead of
         // throwing. Repeated options add up in the order given.
         if (v.empty() || !std::filesystem::is_directory(v, ec)) return false;
         o.resources.push_back(v);
         return true;
     }, "an existing folder"},
};

// The pointer to member lets one loop set any flag, and two names can share a field, as --help and
// -h do.
struct FlagOption {
    const char* name;
    bool ShellOptions::*flag;
};
const FlagOption kFlags[] = {
    {"--headless", &ShellOptions::headless},
    {"--autoplay", &ShellOptions::autoplay},
    {"--fake-ads", &ShellOptions::fakeAds},
    {"--haptics", &ShellOptions::haptics},
    {"--help", &ShellOptions::help},
    {"-h", &ShellOptions::help},
};

// Falls back on the path as given when it cannot be made absolute. The tidying works on the text
// alone: "/a/b/../c" becomes "/a/c" without a look at the disk.
std::string absoluteFolder(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// The folders from the command line come first, in their order, and the default goes last, so a
// file of the user's is found before the packaged one.
void setUpResources(const ShellOptions& options, const std::string& defaultResources) {
    std::vector<std::string> roots;
    for (const auto& r : options.resources) roots.push_back(absoluteFolder(r));
    if (!defaultResources.empty()) roots.push_back(defaultResources);
    ve::FileUtils::getInstance()->setResourceRoots(roots);
}


// Quit: the documents that failed to save and the settings store are
// written (and waited for) before the scene goes.
void shutDown(std::unique_ptr<ve::Application>& app) {
    SPFileModel::saveDirtyDocuments();
    ve::UserDefault::getInstance()->flush();
    ve::Director* director = ve::Director::getInstance();
    // The scene ends while the application still exists, and the renderer is taken away before
    // runShell destroys the window or surface behind it. After a failed start app may be null, and
    // reset then does nothing.
    director->end();
    director->setRenderer(nullptr);
    app.reset();
}

// What every frame leaves behind, in the window and headless alike: its
// trace line and, when asked for, its picture.
class FrameRecord {
public:
    FrameRecord(const ShellOptions& options, RunTrace& trace) : options_(options), trace_(trace) {}

    // A list of exact frames goes before the interval. With every at 60, the pictures are of
    // frames 60, 120, 180 and so on.
    bool wantsPicture(unsigned frame) const {
        if (options_.screenshotsDir.empty()) return false;
        if (!options_.screenshotFrames.empty())
            return std::binary_search(options_.screenshotFrames.begin(), options_.screenshotFrames.end(), frame);
        return frame % options_.every == 0;
    }
    std::string picturePath(unsigned frame) const {
        return (std::filesystem::path(options_.screenshotsDir) / screenshotName(frame)).string();
    }
    void traced(unsigned frame) { trace_.frame(frame); }

private:
    // Both are references, so the options and the trace must outlive this object; runShell holds
    // them as locals.
    const ShellOptions& options_;
    RunTrace& trace_;
};

// Frames in between screenshots are not drawn at all: nobody looks at those
// pictures, and drawing never changes what is played. The pictures are
// written by the file writer's thread, so the frames never wait on the disk.
int runHeadless(const ShellOptions& options, FrameRecord& record,
                ve::SurfaceRenderer* surface) {
    ve::Director* director = ve::Director::getInstance();
    const unsigned frames = options.frames ? options.frames : kDefaultHeadlessFrames;
    ve::ScreenshotWriter pictures;
    int failures = 0;
    for (unsigned n = 0; n < frames; ++n) {
        // The number the coming step will carry: the frames done so far plus one. It is needed
        // before the step, because the renderer has to be in place by then if this frame is to be
        // drawn.
        const unsigned frame = director->getTotalFrames() + 1;
        const bool shot = surface && record.wantsPicture(frame);
        director->setRenderer(shot ? static_cast<ve::Renderer*>(surface) : nullptr);
        director->step(kShellStep);
        record.traced(frame);
        // The frame that asks to quit has its trace line but gets no picture.
        if (director->isQuitRequested()) break;
        // A picture that fails does not stop the run; it only turns the exit code to 1 at the end.
        if (shot && !pictures.save(*surface, record.picturePath(frame))) ++failures;
    }
    // Saving goes on in another thread, so a write can still fail after save has returned; finish
    // brings such failures in.
    if (!pictures.finish()) ++failures;
    return failures ? 1 : 0;
}

// Clicks and keys reach the game through `feed`, in the next frame, unless a
// replay feeds it: then they are ignored, so the replay stays what it was.
int runWindowed(const ShellOptions& options, FrameRecord& record, ve::Application& app, ve::Window& window,
                ve::InputFeed& feed) {
    using Clock = std::chrono::steady_clock;
    using Kind = ve::InputEvent::Kind;
    ve::Director* director = ve::Director::getInstance();
    // kShellStep is in seconds; converted once to the clock's own ticks, it can be added to next
    // without floating point.
    const auto stepTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kShellStep));
    const bool takesInput = options.replayFile.empty();
    auto next = Clock::now();
    unsigned frames = 0;
    bool background = false;
    auto input = [&](Kind kind, ve::Vec2 at) {
        if (takesInput) feed.pushForNextFrame(ve::InputEvent{kind, at});
    };
    // Asked on the way out, so a capture that failed at any point of the run counts.
    auto result = [&] { return window.getCaptureFailures() ? 1 : 0; };
    for (;;) {
        ve::WindowEvent e;
        while (window.pollEvent(e)) {
            // A finger cannot leave the screen: a drag past the edge stays on it.
            ve::Vec2 world = windowToWorld(e.position, window.getSize(), director->getWinSize());
            world.x = std::clamp(world.x, 0.0f, director->getWinSize().width);
            world.y = std::clamp(world.y, 0.0f, director->getWinSize().height);
            switch (e.type) {
            case ve::WindowEvent::Type::Quit: return result();
            case ve::WindowEvent::Type::PointerDown: input(Kind::Down, world); break;
            case ve::WindowEvent::Type::PointerMove: input(Kind::Move, world); break;
            case ve::WindowEvent::Type::PointerUp: input(Kind::Up, world); break;
            case ve::WindowEvent::Type::Wheel: director->getEventDispatcher()->dispatchMouseWheel(world, e.wheel); break;
            case ve::WindowEvent::Type::Back: input(Kind::Back, {}); break;
            case ve::WindowEvent::Type::Hidden:
                // The flag pairs the two calls to the application: a second Hidden without a Shown
                // in between does nothing here.
                if (!background) {
                    background = true;
                    app.applicationDidEnterBackground();
                    // Written now because a process that is killed while hidden never reaches
                    // shutDown.
                    ve::UserDefault::getInstance()->flush();
                }
                break;
            case ve::WindowEvent::Type::Shown:
                if (background) {
                    background = false;
                    app.applicationWillEnterForeground();
                    // Without this the loop would take the hidden time for lateness and play a
                    // burst of catch-up frames.
                    next = Clock::now();
                }
                director->drawScene();
                break;
            case ve::WindowEvent::Type::Exposed:
                // A stopped loop draws nothing by itself: show the last frame again.
                if (!director->isAnimating()) director->drawScene();
                break;
            }
        }
        if (director->isQuitRequested()) return result();
        auto now = Clock::now();
        if (!director->isAnimating()) {
            // Keeps next ahead of the clock while the game stands still, so there is nothing to
            // catch up on afterwards; the sleep keeps the loop from spinning.
            next = now + stepTime;
            std::this_thread::sleep_for(stepTime);
            continue;
        }
        int steps = 0;
        // now is not read again inside the loop. If next lies 10 steps back, 4 frames are played
        // and next is still 6 steps back, so the line after the loop moves it to one step ahead
        // and that time is lost. The game slows down then, but never takes a longer step.
        while (now >= next && steps < kMaxCatchUpSteps) {
            const unsigned frame = director->getTotalFrames() + 1;
            // Asked for before the step, as it is that step's drawing which is to be captured.
            if (record.wantsPicture(frame)) window.captureNextFrame(record.picturePath(frame));
            director->step(kShellStep);
            record.traced(frame);
            next += stepTime;
            ++steps;
            // Without a limit options.frames is 0, and the && stops before frames is counted.
            if ((options.frames && ++frames >= options.frames) || director->isQuitRequested()) return result();
        }
        if (now >= next) next = now + stepTime;  // too far behind: drop the time
        std::this_thread::sleep_until(next);
    }
}

// --record: the inputs of the run, with the run's seed, size and length.
bool writeRecording(const ShellOptions& options, const ve::InputRecorder& recorder) {
    // Called after shutDown, so it needs the Director to still report the run's frame count and
    // world size.
    ve::Director* director = ve::Director::getInstance();
    InputScript script;
    script.seed = options.seed;
    script.width = options.width;
    script.height = options.height;
    // The frames really played and not the number asked for, so a run that was quit early replays
    // to the same length.
    script.frames = director->getTotalFrames();
    for (const ve::TimedInput& input : recorder.inputs())
        script.events.push_back(InputScript::fromInput(input, director->getWinSize()));
    std::string error;
    if (ve::FileUtils::getInstance()->writeFileAtomically(options.recordFile, formatInputScript(script), &error))
        return true;
    std::fprintf(stderr, "velvo: cannot write %s: %s\n", options.recordFile.c_str(), error.c_str());
    return false;
}

// Fails early, before the run, when the file cannot be made.
bool canWrite(const std::string& path) {
    // Mode "a" makes the file if it is not there but leaves an existing one untouched, so an older
    // recording survives until the new one is written at the end.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        std::fprintf(stderr, "velvo: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::fclose(f);
    return true;
}

} // namespace

// Accepts "--frames 60" and "--frames=60" alike. The value tables write straight into options as
// the arguments come, so a later option replaces an earlier one, except --resources, which
// collects. On failure error holds the message and options may be half filled.
bool parseShellOptions(int argc, const char* const* argv, ShellOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Splits at the first equals sign only, so a value may contain more of them: "--trace=a=b"
        // gives the file name "a=b". Single-dash arguments are left whole.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        bool known = false;
        for (const FlagOption& f : kFlags) {
            if (arg != f.name) continue;
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            options.*f.flag = true;
            known = true;
        }
        // Does not stop at a match, so each name may stand in the table only once; a second entry
        // would take another argument as its value.
        for (const ValueOption& o : kValueOptions) {
            if (arg != o.name) continue;
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    error = arg + " needs " + o.expects;
                    return false;
                }
                value = argv[++i];
            }
            if (!o.set(options, value)) {
                error = arg + " needs " + o.expects + ", not \"" + value + "\"";
                return false;
            }
            known = true;
        }
        if (!known) {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Options that need another one, or that another one rules out.
    struct Rule {
        bool broken;
        const char* message;
    };
    // These checks wait until all arguments are read, so the order in which the options are given
    // does not matter.
    const bool touring = !options.tourDir.empty();
    const bool pictures = !options.screenshotsDir.empty(), atFrames = !options.screenshotFrames.empty();
    const bool replaying = !options.replayFile.empty();
    const Rule rules[] = {
        {pictures && !options.headless && !atFrames,
         "--screenshots works with --headless (or in the window with --screenshot-at)"},
        {atFrames && !pictures, "--screenshot-at needs --screenshots DIR"},
        {atFrames && options.everyGiven, "--screenshot-at and --every are two ways to choose frames; give one"},
        {replaying && options.autoplay, "--replay plays the file's input; leave out --autoplay"},
        {touring && (replaying || !options.recordFile.empty()), "--tour plays by itself; leave out --record and --replay"},
        {options.botMissGiven && !options.autoplay, "--bot-miss works with --autoplay"},
        {touring && !options.headless, "--tour works with --headless"},
        {touring && options.autoplay, "--tour plays by itself; leave out --autoplay"},
        {touring && !options.screenshotsDir.empty(), "--tour writes its own screenshots; leave out --screenshots"},
    };
    // Only the first broken rule in the table's order is reported.
    for (const Rule& rule : rules) {
        if (!rule.broken) continue;
        error = rule.message;
        return false;
    }
    return true;
}

// The headless frame count is put in from its constant, but 450x800 and 60 are typed out here and
// have to be kept in step with the defaults in ShellOptions by hand.
std::string shellUsage() {
    return "usage: velvo [--size WxH] [--frames N] [--seed S] [--resources DIR]... [--autoplay] [--fake-ads]\n"
           "             [--haptics]\n"
           "       velvo --headless [--frames N] [--seed S] [--size WxH] [--screenshots DIR [--every N]]\n"
           "             [--resources DIR]... [--autoplay [--bot-miss P]] [--fake-ads] [--haptics]\n"
           "       velvo --headless --tour DIR [--seed S] [--size WxH]\n"
           "       velvo [--headless] (--record FILE | --replay FILE) [--trace FILE]\n"
           "             [--screenshots DIR --screenshot-at N[,N...]]\n"
           "  --frames N     quit after N frames (headless default " +
           std::to_string(kDefaultHeadlessFrames) +
           ")\n"
           "  --seed S       seed of the shared random generator (else VELVO_SEED)\n"
           "  --size WxH     window size, or headless frame size in pixels (default 450x800)\n"
           "  --screenshots  write frame_NNNNNN.png every N frames (--every, default 60)\n"
           "  --screenshot-at N[,N...]  ... at exactly these frames instead (also in the window)\n"
           "  --record FILE  write every touch and back key the game received, with its frame\n"
           "  --replay FILE  feed a recorded (or hand-written) file back: its seed, size and frames\n"
           "                 unless --seed, --size or --frames say otherwise\n"
           "  --trace FILE   one line per frame: the screen, score, kills, player, shots\n"
           "  --resources    folder searched before the generated asset pack\n"
           "  --autoplay     let the bot play; a one-line summary at the end\n"
           "  --bot-miss P   with --autoplay: the chance (0..1) that the bot misses a turn on purpose\n"
           "  --tour DIR     walk every screen with taps and the back key, one picture each into DIR\n"
           "  --fake-ads     rewarded videos are simulated and always watched\n"
           "  --haptics      the device can vibrate (the vibration switch shows; vibrations are logged)\n"
           "  --demo NAME    run a widget demonstration instead of the game (lists)\n"
           "\n"
           "controls (window): mouse = touch (click to start, click to fire); Esc or Backspace = back\n"
           "  (the exit dialog); minimising pauses the game.\n"
           "\n"
           "saved data: $VELVO_DATA_DIR, else $XDG_DATA_HOME/velvo, else ~/.local/share/velvo\n"
           "environment:\n"
           "  VELVO_DATA_DIR   folder of the saved data\n"
           "  VELVO_SEED       seed of the shared random generator (as --seed)\n"
           "  VELVO_AUDIO      \"silent\": never open a sound device\n"
           "  VELVO_TIME_URLS  \"url0,url1\": the two network-time addresses\n";
}

// The option wins over the environment variable, and an empty variable counts as not set. When the
// result is false, seed is left as it was.
bool shellSeed(const ShellOptions& options, uint64_t& seed) {
    if (options.seedGiven) {
        seed = options.seed;
        return true;
    }
    const char* env = std::getenv("VELVO_SEED");
    if (!env || !*env) return false;
    if (parseUnsigned(env, seed)) return true;
    ve::log("VELVO_SEED=%s is not a whole number; ignored", env);
    return false;
}

// Folds both halves together so that the high bits count too: 0x0000000200000005 gives 2 ^ 5 = 7.
// Equal halves would give 0, which is replaced by 1, so the result is never 0.
uint32_t botSeed(uint64_t seed) {
    const uint32_t folded = uint32_t(seed) ^ uint32_t(seed >> 32);
    return folded ? folded : 1u;
}

// Fills in only what the command line left open. Setting seedGiven also makes shellSeed return the
// file's seed without a look at VELVO_SEED.
bool prepareReplay(ShellOptions& options, std::string& error) {
    if (options.replayFile.empty()) return true;
    if (!readInputScript(options.replayFile, options.replay, error)) return false;
    const InputScript& script = options.replay;
    if (!options.seedGiven) {
        options.seed = script.seed;
        options.seedGiven = true;
    }
    if (!options.sizeGiven) {
        options.width = script.width;
        options.height = script.height;
    }
    // 0 stands for "not given" in both places; a script without a length runs up to the frame of
    // its last event.
    if (!options.frames) options.frames = script.frames ? script.frames : script.lastFrame();
    return true;
}

// Padding to six digits keeps the names in frame order when sorted: frame 60 becomes
// frame_000060.png. The longest 32-bit number has ten digits and still fits the buffer.
std::string screenshotName(unsigned frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06u.png", frame);
    return name;
}

// Window points count down from the top, world points up from the bottom, hence the flip of y. In
// a 450x800 window with a design of 900x1600, (90, 200) becomes (180, 1200). A window without area
// gives (0, 0) instead of a division by zero.
ve::Vec2 windowToWorld(ve::Vec2 p, ve::Size window, ve::Size design) {
    if (window.width <= 0 || window.height <= 0) return {};
    return {p.x / window.width * design.width, (1.0f - p.y / window.height) * design.height};
}

// The order carries most of the rules here: the seed comes before anything can draw a random
// number, the output files are tried before the run is played, and the application is made only
// once a renderer and frame size are set. Each failure on the way returns 1.
int runShell(const ShellOptions& given, const std::string& defaultResources, const ApplicationFactory& factory) {
    ShellOptions options = given;
    // From here on seedGiven also covers a seed from the environment, so the tour's and the
    // recording's own seeds are used only when there is neither.
    options.seedGiven = shellSeed(given, options.seed);
    if (!options.seedGiven && !options.tourDir.empty()) {
        options.seed = kTourSeed;
        options.seedGiven = true;
    }
    // A recording replays only with the seed it was played with.
    if (!options.seedGiven && !options.recordFile.empty()) {
        options.seed = std::random_device{}();
        options.seedGiven = true;
    }
    if (options.seedGiven) ve::Random::seed(options.seed);
    setUpResources(options, defaultResources);
    // The data folder is fixed (made absolute) and locked now, before anything
    // could read it.
    ve::FileUtils::getInstance()->getWritablePath();
    ve::Director* director = ve::Director::getInstance();

    RunTrace trace;
    if (!options.traceFile.empty()) {
        std::string error;
        if (!trace.open(options.traceFile, error)) {
            std::fprintf(stderr, "velvo: %s\n", error.c_str());
            return 1;
        }
    }
    if (!options.recordFile.empty() && !canWrite(options.recordFile)) return 1;

    // Before anything reads the store: the tour plays in a folder of its own.
    TourData tourData;
    const bool touring = !options.tourDir.empty();
    if (touring) {
        std::string error;
        if (!tourData.prepare(error)) {
            std::fprintf(stderr, "velvo: %s\n", error.c_str());
            return 1;
        }
        options.fakeAds = true;  // the coins of a watched video are one of its screens
    }
    if (!options.screenshotsDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.screenshotsDir, ec);
        if (ec) {
            std::fprintf(stderr, "velvo: cannot make %s: %s\n", options.screenshotsDir.c_str(), ec.message().c_str());
            return 1;
        }
    }

    // Declared before app, so they are destroyed after it.
    std::unique_ptr<ve::Window> window;
    std::unique_ptr<ve::SurfaceRenderer> surface;
    // The next run in this process (a test's) starts from the default.
    struct PixelsModeBack {
        // A destructor does this so that the early returns below restore the mode as well.
        ~PixelsModeBack() { ve::TextureCache::getInstance()->setPixelsOnDemand(false); }
    } pixelsModeBack;
    if (options.headless) {
        // A headless run never opens the audio device, and draws only the
        // frames it keeps a picture of: a picture is decoded when a drawn
        // frame first shows it, and most are never shown.
        ve::AudioEngine::setBackend(ve::AudioEngine::Backend::Silent);
        ve::TextureCache::getInstance()->setPixelsOnDemand(true);
        director->setFrameSize(ve::Size(float(options.width), float(options.height)));
        if (touring || !options.screenshotsDir.empty()) {
            // The tour needs this surface in any case, since walkTour gets it by reference; a
            // plain headless run without pictures goes without one.
            surface = ve::SurfaceRenderer::create(options.width, options.height);
            if (!surface) return 1;
        }
        director->setRenderer(nullptr);
    } else {
        window = ve::Window::open("velvo", options.width, options.height);
        if (!window) {
            std::fprintf(stderr, "velvo: no display to open a window on (is DISPLAY set?); run with --headless\n");
            return 1;
        }
        director->setFrameSize(window->getPixelSize());
        director->setRenderer(window->getRenderer());
    }

    std::unique_ptr<ve::Application> app(factory(options));
    // Comes after the application is made and before it launches, so the launch already finds the
    // arranged data.
    if (app && touring) tourData.arrange();
    ve::InputFeed feed;
    ve::InputRecorder recorder;
    // Started before the launch, so input from the very first frame is in the recording.
    if (!options.recordFile.empty()) recorder.start();
    if (!app || !app->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "velvo: the application did not start\n");
        shutDown(app);
        return 1;
    }
    // The launch has set the content scale: the world points of the window are known.
    feed.attach();
    // Events are stored independently of the world size and converted here, which is why this has
    // to wait for the launch.
    for (const InputScript::Event& e : options.replay.events)
        feed.push(options.replay.toInput(e, director->getWinSize()));

    FrameRecord record(options, trace);
    int code = 0;
    if (touring)
        code = walkTour(tourSteps(), options.tourDir, *surface);
    else if (options.headless)
        code = runHeadless(options, record, surface.get());
    else
        code = runWindowed(options, record, *app, *window, feed);
    // Recording and feeding end before the shutdown, so nothing from the teardown gets into the
    // recording.
    recorder.stop();
    feed.detach();
    shutDown(app);
    // The recorder still holds its inputs after stop. A recording that cannot be written makes the
    // run fail even if the play itself went well.
    if (!options.recordFile.empty() && !writeRecording(options, recorder)) code = 1;
    return code;
}

} // namespace velvo
