#include "bot/Bot.h"

#include <cmath>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/base/TimedInput.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "gameplay/Gameplayb2d.h"
#include "gameplay/Stairs.h"
#include "scenes/ContinueLayer.h"
#include "scenes/GameOverLayer.h"
#include "scenes/GameScene.h"
#include "scenes/RatePopup.h"
#include "scenes/rewards/BonusMachineLayer.h"
#include "scenes/rewards/BossListLayer.h"
#include "scenes/rewards/DailyRewardLayer.h"

namespace {

// Runs with the rest of the input, before node updates, like a finger that
// lands before the frame is simulated.
constexpr int kLookPriority = ve::kInputPriority;
// A scene without a gameplay layer is searched again this often.
constexpr int kSearchEveryFrames = 15;
// After a trigger the gun may take a frame or two to fire (bursts); a person
// waits to see the shot before tapping again.
constexpr int kHoldAfterTrigger = 20;
// A deliberate miss waits this long for the gun to clear the head before it
// settles for passing under the body.
constexpr int kMissPatienceFrames = 300;
// Running sequences of a figure that is not standing still.

float degrees(float radians) { return radians * 57.29577951308232f; }

// A point of a sprite in world points, at `height` (a fraction of its own
// height from its bottom) on its vertical middle line.
ve::Vec2 worldPoint(const ve::Node* node, float height) {
    const ve::Size s = node->getContentSize();
    return node->convertToWorldSpace(ve::Vec2(s.width * 0.5f, s.height * height));
}

// Degrees above the horizontal, seen from `from` and looking towards the side
// `facing` (+1 right, −1 left).
float elevation(ve::Vec2 from, ve::Vec2 to, float facing) {
    return degrees(std::atan2(to.y - from.y, facing * (to.x - from.x)));
}

Gameplayb2d* searchTree(ve::Node* node) {
    if (auto* layer = dynamic_cast<Gameplayb2d*>(node)) return layer;
    for (ve::Node* child : node->getChildren())
        if (Gameplayb2d* found = searchTree(child)) return found;
    return nullptr;
}

} // namespace

Bot::Bot(BotSettings settings) : settings_(settings), random_(settings.seed ? settings.seed : 1) {}

Bot::~Bot() { detach(); }

void Bot::setPlan(std::vector<BotShot> plan) {
    plan_ = std::move(plan);
    planUsed_ = 0;
}

void Bot::attach(std::function<void()> after_look) {
    afterLook_ = std::move(after_look);
    if (attached_) return;
    attached_ = true;
    ve::Director::getInstance()->getScheduler()->scheduleUpdate(
        [this](float) {
            tick();
            if (afterLook_) afterLook_();
        },
        this, kLookPriority, false);
}

void Bot::detach() {
    if (attached_) ve::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    attached_ = false;
    afterLook_ = nullptr;
    gameplay_.reset();
    scene_.reset();
}

ve::Vec2 Bot::tapPoint() {
    const ve::Size size = ve::Director::getInstance()->getWinSize();
    return {size.width * 0.5f, size.height * 0.4f};
}

void Bot::tapAt(ve::Vec2 at) {
    ve::EventDispatcher* events = ve::Director::getInstance()->getEventDispatcher();
    events->dispatchTouchBegan(0, at);
    events->dispatchTouchEnded(0, at);
}

void Bot::swipeAt(ve::Vec2 from, ve::Vec2 by, int moves) {
    ve::EventDispatcher* events = ve::Director::getInstance()->getEventDispatcher();
    ve::Vec2 at = from;
    events->dispatchTouchBegan(0, at);
    for (int i = 0; i < moves; ++i) {
        at += by / float(moves);
        events->dispatchTouchMoved(0, at);
    }
    events->dispatchTouchEnded(0, at);
}

void Bot::findGameplay(ve::Scene* running) {
    if (running != scene_.get()) {
        scene_.reset(running);
        gameplay_.reset();
        searchWait_ = 0;
    }
    if (gameplay_ || !running) return;
    if (searchWait_ > 0) {
        --searchWait_;
        return;
    }
    gameplay_.reset(searchTree(running));
    if (!gameplay_) searchWait_ = kSearchEveryFrames;
}

Enemy* Bot::target() const {
    Player* player = gameplay_->player.get();
    if (!player || !player->stairs) return nullptr;
    Stairs* above = gameplay_->get_next_stairs(player->stairs);
    Enemy* enemy = above ? above->enemy : nullptr;
    if (!enemy || !enemy->in_play || enemy->killed || enemy->moving_up || !enemy->isVisible()) return nullptr;
    if (enemy->getNumberOfRunningActionsByTag(Gameplayb2d::kWalkInActionTag) || enemy->getNumberOfRunningActionsByTag(Gameplayb2d::kClimbActionTag))
        return nullptr;
    return enemy;
}

Bot::Screen Bot::look() const {
    if (const GameScene* main = GameScene::find(scene_.get())) {
        if (main->exitLayer()) return Screen::Busy;
        if (main->ratePopup() || main->bonusMachineLayer() || main->bossListLayer() || main->dailyRewardLayer())
            return Screen::Rewards;
        if (main->continueLayer()) return Screen::Continue;
        if (main->gameOverLayer()) return Screen::GameOver;
    }
    if (!gameplay_) return Screen::Menu;
    const Gameplayb2d& g = *gameplay_;
    if (g.game_over) return Screen::Busy;
    if (!g.camera_follow) return Screen::Menu;
    if (g.moving || g.firing || !g.aiming || !g.player || !g.player->weapon) return Screen::Busy;
    return target() ? Screen::Turn : Screen::Busy;
}

BotShot Bot::nextShot() {
    if (planUsed_ < plan_.size()) return plan_[planUsed_];
    if (settings_.miss_chance <= 0) return settings_.aim;
    if (!turnDecided_) {
        turnDecided_ = true;
        const float draw = std::uniform_real_distribution<float>(0.0f, 1.0f)(random_);
        turnShot_ = draw < settings_.miss_chance ? BotShot::Miss : settings_.aim;
    }
    return turnShot_;
}

bool Bot::onTarget(BotShot shot, Enemy* enemy) {
    const MainObject& player = *gameplay_->player;
    const ve::Vec2 grip = player.getGunGripWorldPosition();
    const ve::Vec2 muzzle = player.getGunMuzzleWorldPosition();
    const float facing = muzzle.x >= grip.x ? 1.0f : -1.0f;
    const float gun = elevation(grip, muzzle, facing);
    const float head = elevation(grip, worldPoint(enemy->head_sprite, settings_.head_height), facing);
    const float body = elevation(grip, worldPoint(enemy->torso_sprite, settings_.body_height), facing);
    switch (shot) {
    case BotShot::Head: return std::fabs(gun - head) <= settings_.tolerance;
    case BotShot::Body: return std::fabs(gun - body) <= settings_.tolerance;
    case BotShot::Miss:
        ++missWaited_;
        if (gun >= head + settings_.miss_margin) return true;
        return missWaited_ > kMissPatienceFrames && gun <= body - settings_.miss_margin;
    }
    return false;
}

void Bot::tap() {
    tapAt(tapPoint());
    ++taps_;
    framesOnScreen_ = 0;
}

void Bot::tapButton(ve::Node* button) {
    const ve::Size s = button->getContentSize();
    tapAt(button->convertToWorldSpace(ve::Vec2(s.width * 0.5f, s.height * 0.5f)));
    ++taps_;
    framesOnScreen_ = 0;
}

ve::Node* Bot::screenButton(Screen screen) const {
    const GameScene* main = GameScene::find(scene_.get());
    if (!main) return nullptr;
    SPButton* button = nullptr;
    // The continue button pulses where it stands; the others slide or grow in first.
    bool mustRest = true;
    if (screen == Screen::Continue && main->continueLayer()) {
        mustRest = !settings_.take_continue;
        ContinueLayer* offer = main->continueLayer();
        button = settings_.take_continue ? offer->getContinueButton() : offer->getNoThanksButton();
    } else if (screen == Screen::GameOver && main->gameOverLayer()) {
        button = main->gameOverLayer()->getRestartButton();
    } else if (screen == Screen::Rewards) {
        button = rewardsButton(*main, mustRest);
    }
    // A person waits until the button has come to rest and can be pressed.
    if (!button || !button->isActive() || (mustRest && button->getNumberOfRunningActions() > 0)) return nullptr;
    return button;
}

namespace {
bool shown(const SPButton* button) {
    for (const ve::Node* node = button; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return button->isActive();
}
} // namespace

SPButton* Bot::rewardsButton(const GameScene& main, bool& mustRest) const {
    // The topmost of these screens is the one a person looks at; the rate
    // popup is declined.
    if (RatePopup* rate = main.ratePopup()) return rate->getNoThanksButton();
    if (BossListLayer* list = main.bossListLayer()) {
        // The claim button pulses for as long as it is there.
        mustRest = false;
        if (list->getAllDefeated()) return list->getClaimButton();
        return list->getCloseButton();
    }
    if (BonusMachineLayer* machine = main.bonusMachineLayer()) {
        if (shown(machine->getOkButton())) return machine->getOkButton();
        mustRest = false;
        if (!shown(machine->getSpinAgainButton())) return nullptr;
        if (settings_.take_spin_again) return machine->getSpinAgainButton();
        // NO THANKS fades in a second after the offer.
        SPButton* no = machine->getNoThanksButton();
        return no->getLabel() && no->getLabel()->getDisplayedOpacity() == 255 ? no : nullptr;
    }
    if (DailyRewardLayer* reward = main.dailyRewardLayer())
        return reward->getOkShown() ? reward->getOkButton() : nullptr;
    return nullptr;
}

bool Bot::tick() {
    findGameplay(ve::Director::getInstance()->getRunningScene());
    const Screen screen = look();
    if (screen != lastScreen_) {
        lastScreen_ = screen;
        framesOnScreen_ = 0;
    }
    ++framesOnScreen_;
    if (holdFrames_ > 0) {
        // A trigger is on its way; the layer shows it as firing once it left.
        holdFrames_ = gameplay_ && gameplay_->firing ? 0 : holdFrames_ - 1;
        return false;
    }

    switch (screen) {
    case Screen::None:
    case Screen::Busy: return false;
    case Screen::Menu:
        if (!settings_.start_runs || framesOnScreen_ < settings_.reaction_frames) return false;
        tap();
        return true;
    case Screen::Continue:
    case Screen::GameOver:
    case Screen::Rewards: {
        const bool wanted = screen == Screen::Rewards ? settings_.leave_rewards : settings_.leave_game_over;
        if (!wanted || framesOnScreen_ < settings_.reaction_frames) return false;
        ve::Node* button = screenButton(screen);
        if (!button) return false;
        tapButton(button);
        return true;
    }
    case Screen::Turn: {
        const BotShot shot = nextShot();
        if (!onTarget(shot, target())) return false;
        tap();
        ++triggers_;
        ++aimed_[static_cast<int>(shot)];
        if (planUsed_ < plan_.size()) ++planUsed_;
        turnDecided_ = false;
        missWaited_ = 0;
        holdFrames_ = kHoldAfterTrigger;
        return true;
    }
    }
    return false;
}
