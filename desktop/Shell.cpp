#include "desktop/Shell.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Window.h"

namespace velvo {

namespace {

constexpr float kStep = 1.0f / 60.0f;
// Frames the window loop may catch up after a stall before it drops time.
constexpr int kMaxCatchUpSteps = 4;

bool parseUnsigned(const std::string& text, uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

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

using Setter = bool (*)(ShellOptions&, const std::string&);
struct ValueOption {
    const char* name;
    Setter set;
    const char* expects;
};

const ValueOption kValueOptions[] = {
    {"--frames", [](ShellOptions& o, const std::string& v) {
         uint64_t n;
         if (!parseUnsigned(v, n) || n > 0xFFFFFFFFu) return false;
         o.frames = unsigned(n);
         return true;
     }, "a frame count"},
    {"--seed", [](ShellOptions& o, const std::string& v) {
         o.seedGiven = parseUnsigned(v, o.seed);
         return o.seedGiven;
     }, "a whole number"},
    {"--size", [](ShellOptions& o, const std::string& v) { return parseSize(v, o.width, o.height); },
     "WxH (16..8192 each)"},
    {"--screenshots", [](ShellOptions& o, const std::string& v) {
         o.screenshotsDir = v;
         return !v.empty();
     }, "a folder"},
    {"--every", [](ShellOptions& o, const std::string& v) {
         uint64_t n;
         if (!parseUnsigned(v, n) || n == 0 || n > 0xFFFFFFFFu) return false;
         o.every = unsigned(n);
         return true;
     }, "a frame count above 0"},
    {"--resources", [](ShellOptions& o, const std::string& v) {
         if (v.empty()) return false;
         o.resources.push_back(v);
         return true;
     }, "a folder"},
};

struct FlagOption {
    const char* name;
    bool ShellOptions::*flag;
};
const FlagOption kFlags[] = {
    {"--headless", &ShellOptions::headless},
    {"--autoplay", &ShellOptions::autoplay},
    {"--fake-ads", &ShellOptions::fakeAds},
    {"--help", &ShellOptions::help},
    {"-h", &ShellOptions::help},
};

std::string absoluteFolder(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

void setUpResources(const ShellOptions& options, const std::string& defaultResources) {
    std::vector<std::string> roots;
    for (const auto& r : options.resources) roots.push_back(absoluteFolder(r));
    if (!defaultResources.empty()) roots.push_back(defaultResources);
    ve::FileUtils::getInstance()->setResourceRoots(roots);
}

void seedRandom(const ShellOptions& options) {
    uint64_t seed = options.seed;
    bool given = options.seedGiven;
    if (!given) {
        const char* env = std::getenv("VELVO_SEED");
        if (env && *env) {
            given = parseUnsigned(env, seed);
            if (!given) ve::log("VELVO_SEED=%s is not a whole number; ignored", env);
        }
    }
    if (given) ve::Random::seed(seed);
}

// Quit: the settings store is written before the scene goes.
void shutDown(std::unique_ptr<ve::Application>& app) {
    ve::UserDefault::getInstance()->flush();
    ve::Director* director = ve::Director::getInstance();
    director->end();
    director->setRenderer(nullptr);
    app.reset();
}

// Frames in between screenshots are not drawn at all: nobody looks at those
// pictures, and drawing never changes what is played.
int runHeadless(const ShellOptions& options, std::unique_ptr<ve::Application>& app, ve::SurfaceRenderer* surface) {
    ve::Director* director = ve::Director::getInstance();
    unsigned frames = options.frames ? options.frames : kDefaultHeadlessFrames;
    int failures = 0;
    for (unsigned frame = 1; frame <= frames; ++frame) {
        bool shot = surface && frame % options.every == 0;
        director->setRenderer(shot ? surface : nullptr);
        director->step(kStep);
        if (shot) {
            std::string path = (std::filesystem::path(options.screenshotsDir) / screenshotName(frame)).string();
            if (!surface->saveToFile(path)) ++failures;
        }
    }
    shutDown(app);
    return failures ? 1 : 0;
}

int runWindowed(const ShellOptions& options, std::unique_ptr<ve::Application>& app, ve::Window& window) {
    using Clock = std::chrono::steady_clock;
    ve::Director* director = ve::Director::getInstance();
    ve::EventDispatcher* events = director->getEventDispatcher();
    const auto stepTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kStep));
    auto next = Clock::now();
    unsigned frames = 0;
    bool background = false;
    for (;;) {
        ve::WindowEvent e;
        while (window.pollEvent(e)) {
            ve::Vec2 world = windowToWorld(e.position, window.getSize(), director->getWinSize());
            switch (e.type) {
            case ve::WindowEvent::Type::Quit:
                shutDown(app);
                return 0;
            case ve::WindowEvent::Type::PointerDown: events->dispatchTouchBegan(0, world); break;
            case ve::WindowEvent::Type::PointerMove: events->dispatchTouchMoved(0, world); break;
            case ve::WindowEvent::Type::PointerUp: events->dispatchTouchEnded(0, world); break;
            case ve::WindowEvent::Type::Back: events->dispatchKey(ve::KeyCode::Back); break;
            case ve::WindowEvent::Type::FocusLost:
                if (!background) {
                    background = true;
                    app->applicationDidEnterBackground();
                    ve::UserDefault::getInstance()->flush();
                }
                break;
            case ve::WindowEvent::Type::FocusGained:
                if (background) {
                    background = false;
                    app->applicationWillEnterForeground();
                    next = Clock::now();
                }
                break;
            }
        }
        auto now = Clock::now();
        if (!director->isAnimating()) {
            next = now + stepTime;
            std::this_thread::sleep_for(stepTime);
            continue;
        }
        int steps = 0;
        while (now >= next && steps < kMaxCatchUpSteps) {
            director->step(kStep);
            next += stepTime;
            ++steps;
            if (options.frames && ++frames >= options.frames) {
                shutDown(app);
                return 0;
            }
        }
        if (now >= next) next = now + stepTime;  // too far behind: drop the time
        std::this_thread::sleep_until(next);
    }
}

} // namespace

bool parseShellOptions(int argc, const char* const* argv, ShellOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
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
    if (!options.screenshotsDir.empty() && !options.headless) {
        error = "--screenshots works with --headless";
        return false;
    }
    return true;
}

std::string shellUsage() {
    return "usage: velvo [--size WxH] [--frames N] [--seed S] [--resources DIR]... [--autoplay] [--fake-ads]\n"
           "       velvo --headless [--frames N] [--seed S] [--size WxH] [--screenshots DIR [--every N]]\n"
           "             [--resources DIR]... [--autoplay] [--fake-ads]\n"
           "  --frames N     quit after N frames (headless default " +
           std::to_string(kDefaultHeadlessFrames) +
           ")\n"
           "  --seed S       seed of the shared random generator (else VELVO_SEED)\n"
           "  --size WxH     window size, or headless frame size in pixels (default 450x800)\n"
           "  --screenshots  write frame_NNNNNN.png every N frames (--every, default 60)\n"
           "  --resources    folder searched before the generated asset pack\n"
           "  --autoplay     let the bot play; a one-line summary at the end\n"
           "  --fake-ads     rewarded videos are simulated and always watched\n";
}

std::string screenshotName(unsigned frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06u.png", frame);
    return name;
}

ve::Vec2 windowToWorld(ve::Vec2 p, ve::Size window, ve::Size design) {
    if (window.width <= 0 || window.height <= 0) return {};
    return {p.x / window.width * design.width, (1.0f - p.y / window.height) * design.height};
}

int runShell(const ShellOptions& options, const std::string& defaultResources, const ApplicationFactory& factory) {
    seedRandom(options);
    setUpResources(options, defaultResources);
    ve::Director* director = ve::Director::getInstance();

    std::unique_ptr<ve::Window> window;
    std::unique_ptr<ve::SurfaceRenderer> surface;
    if (options.headless) {
        // A headless run never opens the audio device.
        ve::AudioEngine::setBackend(ve::AudioEngine::Backend::Silent);
        director->setFrameSize(ve::Size(float(options.width), float(options.height)));
        if (!options.screenshotsDir.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(options.screenshotsDir, ec);
            if (ec) {
                std::fprintf(stderr, "velvo: cannot make %s: %s\n", options.screenshotsDir.c_str(),
                             ec.message().c_str());
                return 1;
            }
            surface = ve::SurfaceRenderer::create(options.width, options.height);
            if (!surface) return 1;
        }
        director->setRenderer(nullptr);
    } else {
        window = ve::Window::open("Velvo", options.width, options.height);
        if (!window) {
            std::fprintf(stderr, "velvo: no display; try --headless\n");
            return 1;
        }
        director->setFrameSize(window->getPixelSize());
        director->setRenderer(window->getRenderer());
    }

    std::unique_ptr<ve::Application> app(factory(options));
    if (!app || !app->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "velvo: the application did not start\n");
        shutDown(app);
        return 1;
    }
    return options.headless ? runHeadless(options, app, surface.get()) : runWindowed(options, app, *window);
}

} // namespace velvo
