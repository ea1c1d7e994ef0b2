#pragma once
// `velvo --autoplay`: the bot plays every frame, from the menu on, and what
// the main scenes counted is summed up in one line at the end.
#include <string>

#include "bot/Bot.h"
#include "scenes/RunTally.h"

// The one-line summary of what the main scenes counted over `frames`
// frames, headed by `who` ("autoplay: levels 1, kills 9, ...").
std::string sessionSummary(const char* who, unsigned frames);

class Autoplay {
public:
    explicit Autoplay(BotSettings settings = {});
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Plays from the director's scheduler, once per frame, until detached.
    void attach();
    void detach() { bot_.detach(); }

    const RunTally& tally() const { return RunTally::session(); }
    unsigned frames() const { return frames_; }
    Bot& bot() { return bot_; }

    // One line: levels completed, kills, head shots, the last run's score
    // and the stored best score, coins picked up, runs started, game overs,
    // continues, frames.
    std::string summary() const;

private:
    Bot bot_;
    unsigned frames_ = 0;
};
