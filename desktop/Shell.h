#pragma once
// The desktop player: command line, start-up and the frame loop, in a window
// or headless. main() only chooses the application object.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/InputScript.h"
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
    bool sizeGiven = false;
    std::string screenshotsDir;     // write frame_NNNNNN.png here
    unsigned every = 60;            // frames between screenshots
    bool everyGiven = false;
    std::vector<unsigned> screenshotFrames;  // --screenshot-at: exactly these frames, ascending, instead of every
    std::string recordFile;         // write every input the game received, with its frame, here at the end
    std::string replayFile;         // feed the inputs of this file back at their frames
    InputScript replay;             // what prepareReplay read from replayFile
    std::string traceFile;          // one line per frame: what the screen shows
    std::vector<std::string> resources;  // searched before the generated pack, in order
    bool autoplay = false;               // for the application: let the bot play
    // With autoplay: the chance (0..1) that the bot misses a turn on purpose,
    // drawn from a generator seeded from the run's seed.
    float botMiss = 0.0f;
    bool botMissGiven = false;
    std::string tourDir;                 // headless: walk every screen, one picture each, into here
    bool fakeAds = false;                // rewarded videos are simulated and always watched
    bool haptics = false;                // the device reports haptics and logs vibrations
    std::string demo;                    // a widget demonstration to run instead of the game
    bool help = false;
};

constexpr unsigned kDefaultHeadlessFrames = 3600;
// Seconds of one frame: the game is always stepped by this, in the window too.
constexpr float kShellStep = 1.0f / 60.0f;

// Parses argv[1..]. False with `error` set on an unknown option, a bad value
// or options that do not go together.
bool parseShellOptions(int argc, const char* const* argv, ShellOptions& options, std::string& error);
std::string shellUsage();

// With --replay: reads the file (refusing a bad one with its line and what is
// wrong, before anything runs) and takes from it what the command line left
// open: the seed, the size, and the frames to run (the file's own, else up
// to its last event). False with `error` set.
bool prepareReplay(ShellOptions& options, std::string& error);

// The screenshot file of frame `frame` (1-based count of steps): frame_000120.png.
std::string screenshotName(unsigned frame);

// The seed of the run: --seed, else VELVO_SEED when it is a whole number.
// False when neither gives one.
bool shellSeed(const ShellOptions& options, uint64_t& seed);
// The bot's own generator seed from the run's seed (its 64 bits folded to 32, never 0).
uint32_t botSeed(uint64_t seed);

// Makes the application once the engine is set up (resource roots, frame
// size, renderer); the shell owns it. The options it gets carry the seed the
// run was given (seedGiven and seed), when it has one.
using ApplicationFactory = std::function<ve::Application*(const ShellOptions&)>;

// Runs until the frame count is reached, the window closes or the
// application fails to launch. `defaultResources` is the generated pack.
// Returns the process exit code.
int runShell(const ShellOptions& options, const std::string& defaultResources, const ApplicationFactory& factory);

// Window coordinates (y down) to world points (y up) for a window of
// `windowSize` showing `designSize`.
ve::Vec2 windowToWorld(ve::Vec2 windowPoint, ve::Size windowSize, ve::Size designSize);

} // namespace velvo
