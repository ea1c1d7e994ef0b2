#pragma once
// The desktop player: command line, start-up and the frame loop, in a window
// or headless. main() only chooses the application object.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace ve {
class Application;
}

namespace velvo {

struct ShellOptions {
    bool headless = false;
    // Frames to run before quitting; 0 = until the window closes (windowed) or
    // kDefaultHeadlessFrames (headless).
    unsigned frames = 0;
    bool seedGiven = false;
    uint64_t seed = 0;
    int width = 450, height = 800;  // window size, or the headless frame in pixels
    std::string screenshotsDir;     // headless: write frame_NNNNNN.png here
    unsigned every = 60;            // frames between screenshots
    std::vector<std::string> resources;  // searched before the generated pack, in order
    bool autoplay = false;               // for the application: let the bot play
    bool fakeAds = false;                // rewarded videos are simulated and always watched
    bool haptics = false;                // the device reports haptics and logs vibrations
    std::string demo;                    // a widget demonstration to run instead of the game
    bool help = false;
};

constexpr unsigned kDefaultHeadlessFrames = 3600;

// Parses argv[1..]. False with `error` set on an unknown option or a bad value.
bool parseShellOptions(int argc, const char* const* argv, ShellOptions& options, std::string& error);
std::string shellUsage();

// The screenshot file of frame `frame` (1-based count of steps): frame_000120.png.
std::string screenshotName(unsigned frame);

// Makes the application once the engine is set up (resource roots, frame
// size, renderer); the shell owns it.
using ApplicationFactory = std::function<ve::Application*(const ShellOptions&)>;

// Runs until the frame count is reached, the window closes or the
// application fails to launch. `defaultResources` is the generated pack.
// Returns the process exit code.
int runShell(const ShellOptions& options, const std::string& defaultResources, const ApplicationFactory& factory);

// Window coordinates (y down) to world points (y up) for a window of
// `windowSize` showing `designSize`.
ve::Vec2 windowToWorld(ve::Vec2 windowPoint, ve::Size windowSize, ve::Size designSize);

} // namespace velvo
