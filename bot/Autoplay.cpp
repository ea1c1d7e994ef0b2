#include "bot/Autoplay.h"

#include <cstdio>

#include "core/Game.h"

Autoplay::Autoplay(BotSettings settings) : bot_(settings) {}

void Autoplay::attach() {
    bot_.attach([this] { ++frames_; });
}

std::string Autoplay::summary() const {
    const RunTally& t = tally();
    char line[256];
    std::snprintf(line, sizeof line,
                  "autoplay: levels %d, kills %d, head shots %d, score %d, best %d, coins %d, runs %d, "
                  "game overs %d, continues %d, frames %u",
                  t.levels_completed, t.kills, t.head_shots, t.score, Game::getScore(0), t.coins, t.runs,
                  t.game_overs, t.continues, frames_);
    return line;
}
