#include "bot/Autoplay.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/Director.h"

namespace {

BotSettings withMissChanceFromEnvironment(BotSettings settings) {
    if (const char* text = std::getenv("VELVO_BOT_MISS"); text && *text) {
        char* end = nullptr;
        const float chance = std::strtof(text, &end);
        if (*end == '\0' && chance >= 0 && chance <= 1) settings.miss_chance = chance;
    }
    return settings;
}

} // namespace

Autoplay::Autoplay(BotSettings settings) : bot_(withMissChanceFromEnvironment(settings)) {}

void Autoplay::attach() {
    bot_.attach([this] {
        ++frames_;
        if (const RunScene* run = RunScene::find(ve::Director::getInstance()->getRunningScene()))
            tally_ = run->tally();
    });
}

std::string Autoplay::summary() const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "autoplay: levels %d, kills %d, head shots %d, score %d, best %d, coins %d, runs %d, "
                  "game overs %d, frames %u",
                  tally_.levels_completed, tally_.kills, tally_.head_shots, tally_.score, tally_.best_score,
                  tally_.coins, tally_.runs, tally_.game_overs, frames_);
    return line;
}
