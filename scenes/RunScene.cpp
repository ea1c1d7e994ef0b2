/*
 * Hosts one run of the gameplay layer and acts on its reports. Touches pass through onTouchBegan,
 * where end_ decides whether a tap plays, continues, restarts or is merely absorbed; the reports
 * move end_ on, partly through delayed steps. A scene is never reset: a restart or a completed
 * level replaces it with a new one, handing over the RunTally directly and the score and head-shot
 * streak through Game.
 */
#include "scenes/RunScene.h"

#include <algorithm>

#include "combat/Player.h"
#include "core/Game.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "gameplay/Gameplayb2d.h"
#include "platform/PlatformManager.h"
#include "progression/Missions.h"

namespace {

constexpr const char* kFont = "fonts/Triomphe-Bold-autoinstr.ttf";
constexpr float kInstructionHeight = 0.035f;  // of the screen's height
constexpr float kScoreHeight = 0.04f;
// Touches this close to the top or bottom edge are refused (fractions of H).
constexpr float kDeadMargin = 0.05f;
// The continue rule of the main scene: kills since the last game over.
constexpr int kKillsForContinue = 5;
constexpr float kContinueDelay = 1.0f;
constexpr float kGameOverDelay = 0.5f;
constexpr float kFastGameOverDelay = 0.01f;
constexpr float kAfterLastEnemy = 1.0f;
constexpr float kNiceJobDelay = 0.5f;
constexpr MISSION kPlayMission = MISSION(1);

const std::string kNoInstruction;

} // namespace

ve::Scene* RunScene::createScene(const RunTally& carried, bool next_level) {
    ve::Scene* scene = ve::Scene::create();
    RunScene* layer = ve::createObject<RunScene>();
    // The scene is then returned empty, and find gives null for it.
    if (!layer) return scene;
    scene->addChild(layer, 0, kLayerTag);
    // The score and the instructions stay put while the run's layer scrolls.
    ve::Layer* overlay = ve::Layer::create();
    scene->addChild(overlay, 1);
    layer->prepare(overlay, carried, next_level);
    return scene;
}

RunScene* RunScene::find(ve::Scene* scene) {
    return scene ? dynamic_cast<RunScene*>(scene->getChildByTag(kLayerTag)) : nullptr;
}

RunScene::~RunScene() {
    // The gameplay layer is reference-counted and may outlive this one, so its pointer back here
    // has to be cleared.
    if (gameplay_) gameplay_->setDelegate(nullptr);
}

bool RunScene::init() {
    if (!ve::Layer::init()) return false;
    auto* listener = ve::EventListenerTouchOneByOne::create();
    // Touches for which onTouchBegan returns true go no further; refused ones stay available to
    // other listeners.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](ve::Touch* touch) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](ve::Touch* touch) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](ve::Touch* touch) { onTouchEnded(touch); };
    ve::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void RunScene::prepare(ve::Node* overlay, const RunTally& carried, bool next_level) {
    tally_ = carried;
    nextLevel_ = next_level;
    Game* game = Game::getInstance();
    // These go into the shared Game before the gameplay layer exists, so its creation and
    // preparation already see this run's values.
    game->setDifficultyCoeficent(Game::difficultyForStreak(Game::get_loose_count()));
    game->setLastStairCount(0);
    game->setLastStairWidth(0);

    gameplay_.reset(Gameplayb2d::create());
    // Without a gameplay layer the labels are not made either, which is why the methods that show
    // text check for null and onTouchBegan refuses every touch.
    if (!gameplay_) return;
    addChild(gameplay_.get(), kGameplayZ);
    // The delegate and the overlay are both set before gameplay_prepare, so they are in place for
    // anything it does.
    gameplay_->setDelegate(this);
    gameplay_->overlay = overlay;
    gameplay_->gameplay_prepare();

    // A completed level hands its score and streak to the next scene once.
    gameplay_->setScore(game->getGameScoreOnGameOver());
    gameplay_->headshot_streak = game->getHeadShotsOnGameOver();
    // Cleared once read, so that a restart after a later game over begins from zero instead of
    // picking up the same score again.
    game->setGameScoreOnGameOver(0);
    game->setHeadShotsOnGameOver(0);
    tally_.score = gameplay_->getScore();

    const ve::Size size = getContentSize();
    score_ = ve::Label::createWithTTF("", kFont, kScoreHeight * size.height);
    score_->setPosition(ve::Vec2(size.width * 0.5f, size.height * 0.9f));
    overlay->addChild(score_);
    instruction_ = ve::Label::createWithTTF("", kFont, kInstructionHeight * size.height);
    instruction_->setPosition(ve::Vec2(size.width * 0.5f, size.height * 0.2f));
    overlay->addChild(instruction_);
    showScore();
    showInstruction("tap to play");
}

// Returns a reference, so the hidden or missing case needs a string that outlives the call:
// kNoInstruction.
const std::string& RunScene::instruction() const {
    return instruction_ && instruction_->isVisible() ? instruction_->getString() : kNoInstruction;
}

// Null hides the line.
void RunScene::showInstruction(const char* text) {
    if (!instruction_) return;
    instruction_->setString(text ? text : "");
    instruction_->setVisible(text != nullptr);
}

void RunScene::showScore() {
    if (score_) score_->setString(std::to_string(tally_.score));
}

void RunScene::keepBestScore() const {
    if (gameplay_ && gameplay_->getScore() > Game::getScore(0)) Game::setScore(gameplay_->getScore(), 0);
}

// The delay runs as an action of this layer, so a step still pending when the layer is destroyed
// is never called.
void RunScene::later(float seconds, void (RunScene::*step)()) {
    runAction(ve::Sequence::create({
        ve::DelayTime::create(seconds),
        ve::CallFunc::create([this, step] { (this->*step)(); }),
    }));
}

bool RunScene::onTouchBegan(ve::Touch* touch) {
    const float y = touch->getStartLocation().y;
    const float h = getContentSize().height;
    // On a screen 1000 high this refuses touches below 50 and above 950. It comes before the
    // end-of-run cases, so those taps cannot continue or restart a run either.
    if (!gameplay_ || y < kDeadMargin * h || y > (1 - kDeadMargin) * h) return false;

    switch (end_) {
    case End::ContinueOffered:
        // Back to None, so that later taps reach the game and the next game over is accepted
        // again.
        end_ = End::None;
        ++tally_.continues;
        showInstruction(nullptr);
        gameplay_->game_continue_watched();
        return true;
    case End::GameOverShown: {
        // Marked before the scene is replaced, so another tap arriving in the meantime cannot
        // create a second scene.
        end_ = End::Leaving;
        RunTally next = tally_;
        // Only the run's score starts over; the session's counts and best score travel on.
        next.score = 0;
        ve::Director::getInstance()->replaceScene(createScene(next));
        return true;
    }
    // Claims the tap without acting on it, so nothing reaches the game during the delays or a
    // scene change.
    case End::Waiting:
    case End::Leaving: return true;
    case End::None: break;
    }

    if (gameplay_->camera_follow) return gameplay_->onTouchBegan(touch);
    // The tap that starts the run fires nothing; the first shot needs another.
    started_ = true;
    // A run carried over from a completed level was already counted in the scene where it began.
    if (!nextLevel_) ++tally_.runs;
    showInstruction(nullptr);
    gameplay_->gameplay_start();
    PlatformManager::gameplay_start();
    // Refusing the touch means its move and end are not delivered here either.
    return false;
}

// ---- reports ---------------------------------------------------------------

void RunScene::gameplay_gameover(bool fast) {
    // Counted ahead of the check below, so reported() includes repeats that the tally leaves out.
    count(GameplayReport::gameover);
    // The ending already under way stands; a second report must not schedule another one.
    if (end_ != End::None) return;
    ++tally_.game_overs;
    keepBestScore();
    Game* game = Game::getInstance();
    // Five kills since the last final game over earn an offer, four do not. This branch returns
    // before the mission, the kill count and the streak are touched, so a death that can be
    // continued leaves them alone.
    if (!gameplay_->continue_used && game->getKilled_enemies_count_before_gameover() >= kKillsForContinue) {
        // Used up by the offer itself, whether or not the player takes it.
        gameplay_->continue_used = true;
        end_ = End::Waiting;
        later(kContinueDelay, &RunScene::offerContinue);
        return;
    }
    // From here the game over is final: it advances the mission, restarts the kill count for the
    // next offer and enters the streak that sets the next scene's difficulty.
    Missions::increase_mission_target_completion(kPlayMission, 1);
    game->setKilled_enemies_count_before_gameover(0);
    Game::recordGameOverInStreak();
    end_ = End::Waiting;
    later(fast ? kFastGameOverDelay : kGameOverDelay, &RunScene::showGameOver);
}

void RunScene::offerContinue() {
    end_ = End::ContinueOffered;
    showInstruction("tap to continue");
}

void RunScene::showGameOver() {
    end_ = End::GameOverShown;
    showInstruction("game over - tap to play again");
}

void RunScene::gameplay_score_did_changed() {
    count(GameplayReport::score_did_changed);
    // Remembered for the hit report that follows, which has no other way to tell whose bullet
    // landed.
    scoredHit_ = true;
    tally_.score = gameplay_->getScore();
    // Raised during the run, so the session's best is current even if the run never ends properly.
    tally_.best_score = std::max(tally_.best_score, tally_.score);
    showScore();
}

void RunScene::gameplay_shooted_enemy(bool head) {
    count(GameplayReport::shooted_enemy);
    // A bullet that scored reports the score first; the armour taking the
    // return fire reports the hit alone.
    if (scoredHit_) {
        // For example, a score change and then a hit with head set adds one hit and one head shot;
        // a further hit report with no score change before it adds one to armour_lost.
        ++tally_.hits;
        if (head) ++tally_.head_shots;
    } else {
        ++tally_.armour_lost;
    }
    // Each score change vouches for one hit only; left set, it would turn the next armour hit into
    // a scored one.
    scoredHit_ = false;
}

void RunScene::gameplay_perfect_shot_start() { count(GameplayReport::perfect_shot_start); }
void RunScene::gameplay_perfect_shot_end() { count(GameplayReport::perfect_shot_end); }
void RunScene::gameplay_shake_screen(int) { count(GameplayReport::shake_screen); }
void RunScene::gameplay_zoom_effect(int) { count(GameplayReport::zoom_effect); }

void RunScene::gameplay_collect_coin() {
    count(GameplayReport::collect_coin);
    ++tally_.coins;
}

void RunScene::gameplay_update_level_bar() {
    count(GameplayReport::update_level_bar);
    // Kills are counted from this report, not from the hits, since a hit need not kill.
    ++tally_.kills;
}

void RunScene::gameplay_enable_boss_hearts_bar(int, ENEMY_TYPE) { count(GameplayReport::enable_boss_hearts_bar); }
void RunScene::gameplay_refresh_boss_hearts_bar(int) { count(GameplayReport::refresh_boss_hearts_bar); }

void RunScene::gameplay_did_shoot_last_enemy() {
    count(GameplayReport::did_shoot_last_enemy);
    // The doors come at once, the move up 1 s later and the voice 0.5 s after that, 1.5 s after
    // the last enemy.
    gameplay_->show_new_level_doors();
    later(kAfterLastEnemy, &RunScene::moveOnAfterLastEnemy);
}

void RunScene::moveOnAfterLastEnemy() {
    // Scheduled before the player is looked at, so the voice plays even when there is nobody to
    // move.
    later(kNiceJobDelay, &RunScene::playNiceJob);
    Player* player = gameplay_->player.get();
    // The next enemy is asked for only when move_player_up reports success.
    if (player && gameplay_->move_player_up(player->stairs)) gameplay_->bring_next_enemy = true;
}

void RunScene::playNiceJob() { SoundDirector::playSound("voices/ev_nice_job_voice", false); }

void RunScene::gameplay_level_completed() {
    count(GameplayReport::level_completed);
    if (end_ == End::Leaving) return;
    // Set before the replacement, so a tap, a game over or a second completion in the meantime
    // changes nothing more than the report counts.
    end_ = End::Leaving;
    ++tally_.levels_completed;
    keepBestScore();
    Game::recordLevelCompletedInStreak();
    Game* game = Game::getInstance();
    // Both values must be stored before createScene, which prepares the new run inside the call
    // and reads and clears them there. A score of 12 with a streak of 3 is thus what the next
    // scene starts with.
    game->setGameScoreOnGameOver(gameplay_->getScore());
    game->setHeadShotsOnGameOver(gameplay_->headshot_streak);
    // The true flag keeps the next scene's first tap from counting a new run.
    ve::Director::getInstance()->replaceScene(createScene(tally_, true));
}
