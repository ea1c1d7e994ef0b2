/*
 * Reads and writes the shared persistent values by key, and adds small node, angle and text
 * helpers. The persistent methods go straight to the store and keep no copy, so a value written by
 * one is what the next reads. Game overs and completed levels move loose_count, which
 * difficultyForStreak is meant to be fed with. Coin observers and the banner presenter live in
 * function-local statics, apart from the Game instance, and have to be registered before the
 * events they serve.
 */
#include "core/Game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/SPUserDefault.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/scene/Node.h"
#include "platform/PlatformManager.h"

namespace {

SPUserDefault* store() { return SPUserDefault::getInstance(); }
constexpr auto keyFor = &SPUserDefault::numberedKey;

// The early levels ask for a fixed number of kills.
struct FixedRequirement {
    int lastLevel;  // inclusive
    int kills;
};
// Ascending, because the first bound that fits wins: levels 0 to 2 need 4 kills, 3 to 5 need 5,
// and 6 needs 6.
constexpr FixedRequirement kFixedRequirements[] = {{2, 4}, {5, 5}, {6, 6}};

// Streak → difficulty: the first row whose bound the streak does not exceed.
struct StreakDifficulty {
    int maxStreak;  // inclusive
    int difficulty;
};
// Ascending for the same first-match search: streak -5 passes -7, stops at -4 and gives 2; streak
// 0 gives 0.
constexpr StreakDifficulty kStreakDifficulty[] = {
    {-7, 3}, {-4, 2}, {-1, 1}, {2, 0}, {5, -1}, {8, -2},
};
// Used for a streak of 9 or more, past the last bound.
constexpr int kLongestWinningStreakDifficulty = -3;
// Limits how far completed levels can push the streak: from -9, three game overs reach -6 and
// lower the difficulty from 3 to 2.
constexpr int kStreakFloor = -9;
constexpr int kStreakStepPerLevel = 3;

// get_next_promotion wraps after index 2, so a change in the number of entries has to be made
// there too.
constexpr int kPromotions[] = {9, 10, 11};

std::vector<Game::CoinsObserver>& coinsObservers() {
    static std::vector<Game::CoinsObserver> observers;
    return observers;
}

Game::MissionBannerPresenter& bannerPresenter() {
    static Game::MissionBannerPresenter presenter;
    return presenter;
}

void runOnTree(ve::Node* node, const ve::Action* action) {
    // An action drives one node at a time, so each node gets its own clone.
    node->runAction(action->clone());
    for (ve::Node* child : node->getChildren()) runOnTree(child, action);
}

} // namespace

Game* Game::getInstance() {
    static Game* instance = new Game();
    return instance;
}

Game::~Game() = default;

int Game::getSession() { return store()->getIntegerForKey("Ses", 0); }
int Game::getLevelIndex() { return store()->getIntegerForKey("level_reached", 0); }

void Game::levelRequirementBounds(int level, int& low, int& high) {
    for (const FixedRequirement& f : kFixedRequirements) {
        if (level <= f.lastLevel) {
            low = high = f.kills;
            return;
        }
    }
    // Level 7 is the first to get here: a = 8 gives 7 to 9. The low end stops at 9 from level 14,
    // the high end at 13 from level 23.
    int a = level + 1;
    low = std::min(a / 5 + 6, 9);
    high = std::min(a / 4 + 7, 13);
}

void Game::generateLevelRequarement() {
    int low = 0, high = 0;
    levelRequirementBounds(getLevelIndex(), low, high);
    store()->setIntegerForKey("current_level_requarement", ve::Random::intRange(low, high));
}

int Game::getCoins() { return store()->getIntegerForKey("coins", 0); }

void Game::addCoinsObserver(CoinsObserver observer) { coinsObservers().push_back(std::move(observer)); }

void Game::addCoins(int amount) {
    // Widened so that a huge amount cannot wrap the balance negative.
    long long coins = std::clamp<long long>((long long)getCoins() + amount, 0, INT32_MAX);
    // Stored before the observers run, so one that reads the balance sees the new total.
    store()->setIntegerForKey("coins", int(coins));
    if (amount <= 0) return;
    // Observers are added at start-up, never while coins are reported.
    const std::vector<CoinsObserver>& observers = coinsObservers();
    for (const CoinsObserver& observer : observers) observer(amount);
}

int Game::getScore(int mode) { return store()->getIntegerForKey(keyFor("score_%i", mode), 0); }
// Overwrites without comparing; keeping the best is up to the caller.
void Game::setScore(int score, int mode) { store()->setIntegerForKey(keyFor("score_%i", mode), score); }

int Game::get_loose_count() { return store()->getIntegerForKey("loose_count", 0); }
void Game::set_loose_count(int value) { store()->setIntegerForKey("loose_count", value); }

void Game::recordGameOverInStreak() { set_loose_count(get_loose_count() + 1); }

void Game::recordLevelCompletedInStreak() {
    int streak = get_loose_count();
    // Completed levels in a row take 0 to -3, -6, -9 and no lower, while a streak of 4 goes to 0,
    // not 1.
    set_loose_count(streak < 1 ? std::max(kStreakFloor, streak - kStreakStepPerLevel) : 0);
}

int Game::difficultyForStreak(int streak) {
    for (const StreakDifficulty& row : kStreakDifficulty)
        if (streak <= row.maxStreak) return row.difficulty;
    return kLongestWinningStreakDifficulty;
}

void Game::setPromotionsSequence() {
    for (int i = 0; i < int(std::size(kPromotions)); ++i)
        store()->setIntegerForKey(keyFor("promo_seq_%i", i), kPromotions[i]);
}

int Game::get_next_promotion() {
    int i = store()->getIntegerForKey("promo_seq_index", 0);
    int value = store()->getIntegerForKey(keyFor("promo_seq_%i", i), 0);
    // Moves on even when no sequence was written yet; the indices run 0, 1, 2, 0.
    store()->setIntegerForKey("promo_seq_index", i >= 2 ? 0 : i + 1);
    return value;
}

void Game::addKilledEnemiesWithGun(int gun, int count) {
    std::string key = keyFor("killedEnemiesWithGun_%i", gun);
    store()->setIntegerForKey(key, store()->getIntegerForKey(key, 0) + count);
}

void Game::setBossPreviousHP(int value) { store()->setFloatForKey("previousBossHp", float(value)); }
float Game::getBossPreviousHP() { return store()->getFloatForKey("previousBossHp", 0.0f); }
// Boss numbers near 20000 are exact in a float, which holds whole numbers up to 16777216.
void Game::setPreviousBoss(int type) { store()->setFloatForKey("previousBoss", float(type)); }
void Game::setBeterGunIncreaser(int value) { store()->setIntegerForKey("beterGunIncreaser", value); }
bool Game::is_gplay_connected() { return store()->getBoolForKey("gplayconnected", false); }

float Game::pointPairToBearingDegrees(const ve::Vec2& from, const ve::Vec2& to) {
    ve::Vec2 d = to - from;
    float degrees = ve::radToDeg(std::atan2(d.y, d.x));
    // atan2 gives -180 to 180, so straight down, -90, becomes 270.
    return degrees > 0 ? degrees : degrees + 360.0f;
}

float Game::getRotationWorld(const ve::Node* node) {
    // Subtracting the transformed origin drops the position and leaves the direction of the node's
    // x axis; the minus sign turns counter-clockwise into clockwise.
    ve::Vec2 v = node->convertToWorldSpace({1, 0}) - node->convertToWorldSpace({0, 0});
    return -ve::radToDeg(std::atan2(v.y, v.x));
}

void Game::align_x_side_by_side(ve::Node* left, ve::Node* right, float gap) {
    ve::Node* parent = left->getParent();
    if (!parent) return;
    float w1 = left->getBoundingBox().size.width, w2 = right->getBoundingBox().size.width;
    float c = parent->getContentSize().width * 0.5f;
    // Parent 400 wide, nodes 100 and 60, gap 20: half is 90, so the centres go to 160 and 260 and
    // the pair spans 110 to 290.
    float half = (w1 + w2 + gap) * 0.5f;
    left->setPositionX(c - half + w1 * 0.5f);
    right->setPositionX(c + half - w2 * 0.5f);
}

void Game::runRecursiveAction(ve::Node* node, const ve::Action* action) {
    if (!node || !action) return;
    runOnTree(node, action);
}

bool Game::is_same_strings(const std::string& a, const std::string& b) { return a == b; }

void Game::show_mission_complete_notification(int mission) {
    // An empty std::function tests false, so a call before registration does nothing.
    if (const MissionBannerPresenter& present = bannerPresenter()) present(mission);
}

void Game::setMissionBannerPresenter(MissionBannerPresenter presenter) { bannerPresenter() = std::move(presenter); }

std::string Game::getShareText() {
    char text[256];
    // snprintf cuts the text at 255 characters rather than overrun the buffer.
    std::snprintf(text, sizeof text, "I've just scored %i in %s game! %s Can you beat me?", getScore(0), kShareHashtag,
                  PlatformManager::storePage());
    return text;
}
