#pragma once
// The scene a run is played in while there is no main scene with its menus:
// the gameplay layer itself, a score line and one line of instructions. The
// first tap starts the run, later taps go to the gameplay layer. When the run
// ends, a tap continues it (once per run, with at least 5 kills since the last
// game over, as the continue offer would) or starts over in a fresh scene; a
// completed level goes on in a fresh scene that carries the score and the
// head-shot streak.
//
// It is the gameplay layer's delegate and counts every report, for this scene
// and, carried from scene to scene, for the whole session.
#include <array>
#include <string>

#include "engine/base/Ref.h"
#include "core/WorldIds.h"
#include "engine/scene/Layer.h"
#include "gameplay/GameplayDelegate.h"

class Gameplayb2d;
namespace ve {
class Label;
class Scene;
}

// The thirteen reports of the gameplay layer, in their declared order.
enum class GameplayReport {
    gameover,
    score_did_changed,
    shooted_enemy,
    perfect_shot_start,
    perfect_shot_end,
    shake_screen,
    zoom_effect,
    collect_coin,
    level_completed,
    did_shoot_last_enemy,
    update_level_bar,
    enable_boss_hearts_bar,
    refresh_boss_hearts_bar,
    count
};

// What a session of runs has come to, carried from each scene to the next.
struct RunTally {
    int runs = 0;              // runs started (a completed level's next scene goes on with its run)
    int levels_completed = 0;
    int game_overs = 0;        // deaths, also those a continue undid
    int continues = 0;
    int kills = 0;
    int hits = 0;              // bullets that scored on an enemy
    int head_shots = 0;        // of those, in the head
    int armour_lost = 0;       // return fire the armour took
    int coins = 0;             // coins picked up
    int score = 0;             // the run's score; a completed level carries it on
    int best_score = 0;        // the best run score of the session
};

class RunScene : public ve::Layer, public GameplayDelegate {
public:
    // The main layer's tag (the mission banner looks for it).
    static constexpr int kLayerTag = node_tag::kMainLayer;
    static constexpr int kGameplayZ = 50;

    // A new scene with a new run layer tagged kLayerTag, the run prepared and
    // waiting for its first tap. `carried`: the session so far; `next_level`:
    // the run goes on from a completed level. Autoreleased.
    static ve::Scene* createScene(const RunTally& carried = {}, bool next_level = false);
    // The run layer of `scene`, or null.
    static RunScene* find(ve::Scene* scene);

    bool init() override;
    // Refuses touches in the top and bottom 5 % of the screen; otherwise
    // starts the run, hands the touch to the running game, or answers the
    // end-of-run line.
    bool onTouchBegan(ve::Touch* touch) override;

    Gameplayb2d* gameplay() const { return gameplay_.get(); }
    // Session totals including this scene's run.
    const RunTally& tally() const { return tally_; }
    // Reports of this scene's gameplay layer.
    int reported(GameplayReport report) const { return reports_[static_cast<int>(report)]; }
    bool started() const { return started_; }
    // A tap now continues the run / starts a fresh one.
    bool continueOffered() const { return end_ == End::ContinueOffered; }
    bool gameOverShown() const { return end_ == End::GameOverShown; }
    // The instruction line ("tap to play", "tap to continue", ...).
    const std::string& instruction() const;

    // ---- GameplayDelegate ----
    void gameplay_gameover(bool fast) override;
    void gameplay_score_did_changed() override;
    void gameplay_shooted_enemy(bool head) override;
    void gameplay_perfect_shot_start() override;
    void gameplay_perfect_shot_end() override;
    void gameplay_shake_screen(int strength) override;
    void gameplay_zoom_effect(int kind) override;
    void gameplay_collect_coin() override;
    void gameplay_level_completed() override;
    void gameplay_did_shoot_last_enemy() override;
    void gameplay_update_level_bar() override;
    void gameplay_enable_boss_hearts_bar(int hp, ENEMY_TYPE type) override;
    void gameplay_refresh_boss_hearts_bar(int hp) override;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    RunScene() = default;
    ~RunScene() override;

private:
    enum class End { None, Waiting, ContinueOffered, GameOverShown, Leaving };

    void prepare(ve::Node* overlay, const RunTally& carried, bool next_level);
    void count(GameplayReport report) { ++reports_[static_cast<int>(report)]; }
    void showInstruction(const char* text);
    void showScore();
    void keepBestScore() const;
    // After `seconds` of this layer's time.
    void later(float seconds, void (RunScene::*step)());
    void offerContinue();
    void showGameOver();
    void moveOnAfterLastEnemy();
    void playNiceJob();

    ve::RefPtr<Gameplayb2d> gameplay_;
    ve::Label* instruction_ = nullptr;  // child of the overlay
    ve::Label* score_ = nullptr;        // child of the overlay
    RunTally tally_;
    std::array<int, static_cast<int>(GameplayReport::count)> reports_{};
    bool started_ = false;
    bool nextLevel_ = false;  // the run began in an earlier scene
    bool scoredHit_ = false;  // a score change came just before the next hit report
    End end_ = End::None;
};
