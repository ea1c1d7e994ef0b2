#include "bot/Autoplay.h"

#include <cstdio>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

namespace {
// As the bot looks on its own: before the frame's node updates.
constexpr int kAutoplayPriority = -100;
} // namespace

Autoplay::Autoplay(BotSettings settings) : bot_(settings) {}

Autoplay::~Autoplay() { detach(); }

void Autoplay::attach() {
    if (attached_) return;
    attached_ = true;
    ve::Director::getInstance()->getScheduler()->scheduleUpdate([this](float) { tick(); }, this, kAutoplayPriority,
                                                                false);
}

void Autoplay::detach() {
    if (attached_) ve::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    attached_ = false;
    bot_.detach();
}

void Autoplay::tick() {
    ++frames_;
    bot_.tick();
    if (const RunScene* run = RunScene::find(ve::Director::getInstance()->getRunningScene())) tally_ = run->tally();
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
