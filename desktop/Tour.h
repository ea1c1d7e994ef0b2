#pragma once
// `velvo --headless --tour DIR`: a walk through the game's screens on a fixed
// seed, one picture per screen, named after it (menu.png, boss.png, ...).
//
// The walk plays the way a person does: taps and the back key through the
// engine's event dispatcher, and the bot where a screen needs a game played
// to get there (the boss, the continue offer). It never calls the game's
// rules. What cannot be reached by play alone in a fresh launch is arranged
// in the data folder before the launch, as a returning player's store would
// hold it (the rate popup's counter run down, a second gun owned).
//
// The walk is a list of steps, each a row of data: how to get to its screen
// from where the previous step left off, how to tell the screen is up, and
// how to leave it. A new screen adds its row to tourSteps(). Game thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"

class Bot;
struct BotSettings;
class GameScene;
namespace ve {
class Node;
class Renderer;
class SurfaceRenderer;
}

namespace velvo {

class TourWalk;

// The seed of a tour not given one: every tour plays the same walk.
constexpr uint64_t kTourSeed = 1;

struct TourStep {
    const char* screen;                // the picture is <screen>.png
    void (*arrive)(TourWalk&);         // input that leads to the screen, once (null: none)
    void (*drive)(TourWalk&);          // input before each frame while waiting (null: none)
    bool (*reached)(const TourWalk&);  // the screen is up
    int settleFrames;                  // frames it is given to come to rest before the picture
    int limitFrames;                   // frames to reach it before the step fails
    void (*leave)(TourWalk&);          // input that closes it for the next step (null: none)
};

// The walk, in order.
const std::vector<TourStep>& tourSteps();

// What a step sees and does: the running main scene, taps, the back key, the bot.
class TourWalk {
public:
    TourWalk();
    ~TourWalk();
    TourWalk(const TourWalk&) = delete;
    TourWalk& operator=(const TourWalk&) = delete;

    // The main scene now running, or null (start-up screen, a fade).
    GameScene* scene() const;
    // The loading screen over the main scene, or null.
    ve::Node* loadingScreen() const;

    // A tap at the middle of `node` (skipped when null); at a world point.
    void tap(ve::Node* node);
    void tapAt(ve::Vec2 at);
    // The back key.
    void back();
    // The bot plays with `settings` from the next frame until stopBot().
    void playWithBot(const BotSettings& settings);
    void stopBot();
    Bot* bot() const { return bot_.get(); }

    // The shop page a step is turning to (-1: none).
    int page = -1;

    // The folder the pictures go to (for a step that keeps a file of the
    // game's beside them).
    const std::string& pictureFolder() const { return pictureFolder_; }
    void setPictureFolder(const std::string& folder) { pictureFolder_ = folder; }

private:
    std::unique_ptr<Bot> bot_;
    std::string pictureFolder_;
};

// The data folder of a tour: a fresh temporary one unless VELVO_DATA_DIR
// names one; arranged before the launch (see above). Removes the temporary
// folder when it goes.
class TourData {
public:
    TourData() = default;
    ~TourData();
    TourData(const TourData&) = delete;
    TourData& operator=(const TourData&) = delete;

    // Chooses the folder and makes it the writable folder, before anything
    // reads the store. False with `error` set when no folder could be made.
    bool prepare(std::string& error);
    // Arranges the store for the screens play alone cannot reach. Call once
    // the application is made (the platform it reports to is registered)
    // and before it launches.
    void arrange();
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    bool temporary_ = false;
};

// Walks `steps` with the application already launched, stepping the
// director by 1/60 s without drawing, and draws each picture
// with `surface` into `dir` (made if missing). Prints one line per picture on
// standard output. 0 when every screen was reached; else 1, with the step
// that failed named on standard error.
int walkTour(const std::vector<TourStep>& steps, const std::string& dir,
             ve::SurfaceRenderer& surface);

} // namespace velvo
