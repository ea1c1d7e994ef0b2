#pragma once
// `--trace FILE`: one line per frame of what the screen shows, written as
// the frames go (so another program can follow a window's game as it is
// played) and comparable line by line between two runs:
//
//   frame 240 menu score 0 kills 0 player 198.5 371.25 shots 0
//
// The screen is the topmost of: start (no main scene yet), fade, loading, exit,
// continue, gameover, rate_popup, coins_given, run, menu. The player is its
// world point; shots count the player's and the enemy's in flight. Reading
// only: it changes nothing in the game. Game thread only.
#include <cstdio>
#include <string>

class GameScene;
namespace ve {
class Node;
}

namespace velvo {

// The loading screen over `scene`, or null once it has gone.
ve::Node* findLoadingScreen(const GameScene& scene);

class RunTrace {
public:
    RunTrace() = default;
    ~RunTrace();
    RunTrace(const RunTrace&) = delete;
    RunTrace& operator=(const RunTrace&) = delete;

    // False with `error` set when the file cannot be written.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    // The line of `frame`, after it was stepped.
    void frame(unsigned frame);
    // What the running scene shows now, by the names above.
    static const char* screenName();

private:
    std::FILE* file_ = nullptr;
};

} // namespace velvo
