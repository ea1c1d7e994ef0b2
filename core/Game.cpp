#include "core/Game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "combat/Player.h"
#include "combat/Weapon.h"
#include "core/SPUserDefault.h"
#include "core/ScreenLayout.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "platform/PlatformManager.h"
#include "progression/Missions.h"
#include "widgets/SPButton.h"

namespace {

SPUserDefault* store() { return SPUserDefault::getInstance(); }
constexpr auto keyFor = &SPUserDefault::numberedKey;

// The early levels ask for a fixed number of kills.
struct FixedRequirement {
    int lastLevel;  // inclusive
    int kills;
};
constexpr FixedRequirement kFixedRequirements[] = {{2, 4}, {5, 5}, {6, 6}};

// Streak → difficulty: the first row whose bound the streak does not exceed.
struct StreakDifficulty {
    int maxStreak;  // inclusive
    int difficulty;
};
constexpr StreakDifficulty kStreakDifficulty[] = {
    {-7, 3}, {-4, 2}, {-1, 1}, {2, 0}, {5, -1}, {8, -2},
};
constexpr int kLongestWinningStreakDifficulty = -3;
constexpr int kStreakFloor = -9;
constexpr int kStreakStepPerLevel = 3;

constexpr int kPromotions[] = {9, 10, 11};
constexpr int kCoinMissions[] = {8, 9, 10};

constexpr const char* kShareHashtag = "#Velvo";
constexpr const char* kStoreLink = "https://velvo.example/store";

// Banner layout, in fractions of the main layer.
constexpr const char* kBannerPicture = "missions/notification.png";
constexpr float kBannerHeight = 0.075f;     // of the main layer's container height
constexpr float kBannerRestY = 0.955f;      // of the main layer's height
constexpr float kBannerRestYNotched = 0.925f;
constexpr float kBannerMoveSeconds = 0.5f, kBannerHoldSeconds = 2.0f, kBannerElasticPeriod = 1.5f;
// The figure on the banner, in fractions of the picture's width (its centre's
// height is half the picture's).
constexpr float kBannerFigureWidth = 0.15f, kBannerFigureHeight = 0.18f, kBannerFigureX = 0.25f;

void runOnTree(ve::Node* node, const ve::Action* action) {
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

void Game::addCoins(int amount) {
    // Widened so that a huge amount cannot wrap the balance negative.
    long long coins = std::clamp<long long>((long long)getCoins() + amount, 0, INT32_MAX);
    store()->setIntegerForKey("coins", int(coins));
    if (amount <= 0) return;
    for (int mission : kCoinMissions) Missions::increase_mission_target_completion(MISSION(mission), amount);
}

int Game::getScore(int mode) { return store()->getIntegerForKey(keyFor("score_%i", mode), 0); }
void Game::setScore(int score, int mode) { store()->setIntegerForKey(keyFor("score_%i", mode), score); }

int Game::get_loose_count() { return store()->getIntegerForKey("loose_count", 0); }
void Game::set_loose_count(int value) { store()->setIntegerForKey("loose_count", value); }

void Game::recordGameOverInStreak() { set_loose_count(get_loose_count() + 1); }

void Game::recordLevelCompletedInStreak() {
    int streak = get_loose_count();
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
    store()->setIntegerForKey("promo_seq_index", i >= 2 ? 0 : i + 1);
    return value;
}

void Game::addKilledEnemiesWithGun(int gun, int count) {
    std::string key = keyFor("killedEnemiesWithGun_%i", gun);
    store()->setIntegerForKey(key, store()->getIntegerForKey(key, 0) + count);
}

void Game::setBossPreviousHP(int value) { store()->setFloatForKey("previousBossHp", float(value)); }
float Game::getBossPreviousHP() { return store()->getFloatForKey("previousBossHp", 0.0f); }
void Game::setPreviousBoss(int type) { store()->setFloatForKey("previousBoss", float(type)); }
void Game::setBeterGunIncreaser(int value) { store()->setIntegerForKey("beterGunIncreaser", value); }
bool Game::is_gplay_connected() { return store()->getBoolForKey("gplayconnected", false); }

float Game::pointPairToBearingDegrees(const ve::Vec2& from, const ve::Vec2& to) {
    ve::Vec2 d = to - from;
    float degrees = ve::radToDeg(std::atan2(d.y, d.x));
    return degrees > 0 ? degrees : degrees + 360.0f;
}

float Game::getRotationWorld(const ve::Node* node) {
    ve::Vec2 v = node->convertToWorldSpace({1, 0}) - node->convertToWorldSpace({0, 0});
    return -ve::radToDeg(std::atan2(v.y, v.x));
}

void Game::align_x_side_by_side(ve::Node* left, ve::Node* right, float gap) {
    ve::Node* parent = left->getParent();
    if (!parent) return;
    float w1 = left->getBoundingBox().size.width, w2 = right->getBoundingBox().size.width;
    float c = parent->getContentSize().width * 0.5f;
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
    ve::Scene* scene = ve::Director::getInstance()->getRunningScene();
    if (!scene) return;
    ve::Node* mainLayer = scene->getChildByTag(kMainLayerTag);
    if (!mainLayer || scene->getChildByTag(kMissionBannerTag)) return;

    SoundDirector::playSound("ev_mission_comp");
    SPButton* banner = SPButton::createWithImage(kBannerPicture);
    if (!banner) return;
    banner->setActive(false);
    const ve::Size layer = mainLayer->getContentSize();
    banner->setScale(kBannerHeight * screen_layout::containerSize(layer).height / banner->getContentSize().height);
    const ve::Size screen = scene->getContentSize();
    const ve::Vec2 start(screen.width * 0.5f, screen.height + banner->getBoundingBox().size.height * 0.5f);
    banner->setPosition(start);
    scene->addChild(banner, 0, kMissionBannerTag);

    // A small gunman without his gun, wearing the outfit the mission pays.
    ve::Sprite* picture = banner->getContentSprite();
    const float w = picture->getContentSize().width;
    if (Player* figure = Player::createWithSize(nullptr, ve::Size(kBannerFigureWidth * w, kBannerFigureHeight * w))) {
        figure->setAnchorPoint({0.5f, 0.5f});
        figure->setPosition(kBannerFigureX * w, 0.5f * picture->getContentSize().height);
        figure->prepare();
        if (figure->weapon) figure->weapon->setVisible(false);
        figure->refresh_player_outfit(Missions::getMissionState(MISSION(mission)).reward);
        picture->addChild(figure);
    }

    float restY = PlatformManager::isIphoneX() ? kBannerRestYNotched : kBannerRestY;
    const ve::Vec2 rest(screen.width * 0.5f, restY * layer.height);
    banner->runAction(ve::Sequence::create({
        ve::EaseElasticOut::create(ve::MoveTo::create(kBannerMoveSeconds, rest), kBannerElasticPeriod),
        ve::DelayTime::create(kBannerHoldSeconds),
        ve::EaseElasticIn::create(ve::MoveTo::create(kBannerMoveSeconds, start), kBannerElasticPeriod),
        ve::RemoveSelf::create(),
    }));
}

std::string Game::getShareText() {
    char text[256];
    std::snprintf(text, sizeof text, "I've just scored %i in %s game! %s Can you beat me?", getScore(0), kShareHashtag,
                  kStoreLink);
    return text;
}
