/*
 * Lets the bot play on each scheduler update and turns the session's shared tally, with the frames
 * counted here, into one line.
 */
#include "bot/Autoplay.h"

#include <cstdio>

#include "core/Game.h"

Autoplay::Autoplay(BotSettings settings) : bot_(settings) {}

void Autoplay::attach() {
    // Runs after every look, tap or not; detaching keeps the total, so attaching again counts on.
    bot_.attach([this] { ++frames_; });
}

std::string sessionSummary(const char* who, unsigned frames) {
    const RunTally& t = RunTally::session();
    char line[256];
    // Text past 255 characters is cut off.
    std::snprintf(line, sizeof line,
                  "%s: levels %d, kills %d, head shots %d, score %d, best %d, coins %d, runs %d, "
                  "game overs %d, continues %d, frames %u",
                  who, t.levels_completed, t.kills, t.head_shots, t.score, Game::getScore(0), t.coins, t.runs,
                  t.game_overs, t.continues, frames);
    return line;
}

std::string Autoplay::summary() const { return sessionSummary("autoplay", frames_); }
