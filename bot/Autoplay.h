#pragma once
// `velvo --autoplay`: the bot plays every frame, and what the run scenes
// counted is kept for a one-line summary at the end (the scenes themselves
// are gone by then).
#include <string>

#include "bot/Bot.h"
#include "scenes/RunScene.h"

class Autoplay {
public:
    // VELVO_BOT_MISS=P (0..1), when set, makes that share of the bot's
    // triggers miss on purpose: a test-only knob for runs that lose.
    explicit Autoplay(BotSettings settings = {});
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Plays from the director's scheduler, once per frame, until detached.
    // After each look the session's tally is read off the running run scene
    // (the last one seen is kept while none runs).
    void attach();
    void detach() { bot_.detach(); }

    const RunTally& tally() const { return tally_; }
    unsigned frames() const { return frames_; }
    Bot& bot() { return bot_; }

    // One line: levels completed, kills, head shots, the last run's score
    // and the best, coins picked up, runs started, game overs, frames.
    std::string summary() const;

private:
    Bot bot_;
    RunTally tally_;
    unsigned frames_ = 0;
};
