#pragma once
// A player that looks at the screen and taps, nothing more: it reads what a
// person would see (where the gun points, where the enemy stands, whether the
// gunman is still climbing or a trigger is still in flight) and answers with a
// tap through the engine's touch dispatcher, never by calling the game.
//
// Each trigger aims at the enemy's head, its body, or on purpose well over its
// head, as the plan says; without a plan every trigger aims at `aim`, or misses
// on purpose with the chance `miss_chance` (drawn from the bot's own seeded
// generator, so the game's own draws are left alone). The menu, the continue
// offer (taken or declined), the game-over screen (restart), the rate popup
// (no thanks), the boss list (claim, or close), the bonus machine (spin again
// or no thanks, then OK) and the daily reward (OK) get a tap on the button a
// person would press, after a person's reaction time.
//
// The bot finds the gameplay layer in the running scene by itself, so it
// plays whichever scene hosts the run. Game thread only.
#include <cstddef>
#include <cstdint>
#include <random>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

class Enemy;
class GameScene;
class Gameplayb2d;
class SPButton;
namespace ve {
class Node;
class Scene;
}

enum class BotShot {
    Head,  // tap when the muzzle's bearing is within the tolerance of the head's
    Body,  // the same with the torso
    Miss,  // tap when the muzzle points well over the head (under the body if it cannot)
};

struct BotSettings {
    BotShot aim = BotShot::Head;
    float tolerance = 1.0f;      // degrees between the muzzle's and the target's bearing
    // Where on the head and on the torso it aims, as fractions of their
    // heights from their bottoms. Shots come from below: one at the head's
    // middle often clips the torso's top corner, and one low on the torso
    // may strike the edge of the enemy's landing.
    float head_height = 0.8f;
    float body_height = 0.75f;
    float miss_margin = 12.0f;   // degrees clear of the head (or body) for a deliberate miss
    int reaction_frames = 45;    // frames a screen without a turn is looked at before a tap
    bool start_runs = true;      // tap to start a run on the menu
    bool leave_game_over = true; // answer the continue offer and restart from the game-over screen
    bool take_continue = true;   // continue when offered, else tap NO THANKS
    bool leave_rewards = true;   // decline the rate popup, claim the boss list, spin the machine, take the daily reward
    bool take_spin_again = true; // watch the video for the machine's second spin, else tap NO THANKS
    float miss_chance = 0.0f;    // 0..1: a trigger without a plan misses on purpose this often
    uint32_t seed = 1;           // of the generator behind miss_chance
};

class Bot {
public:
    explicit Bot(BotSettings settings = {});
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // The next triggers, in order; once used up, every trigger aims at
    // settings().aim. Replaces any plan not yet used.
    void setPlan(std::vector<BotShot> plan);
    std::size_t plannedLeft() const { return plan_.size() - planUsed_; }

    // Looks once each frame from the director's scheduler, before the
    // frame's node updates, then runs `after_look` (may be empty). detach
    // (or the destructor) stops it.
    void attach(std::function<void()> after_look = {});
    void detach();
    bool attached() const { return attached_; }

    // One look at the screen; at most one tap. True when it tapped.
    bool tick();

    // The gameplay layer it plays on now, or null (menu without one).
    Gameplayb2d* gameplay() const { return gameplay_.get(); }

    // What it has done: every tap, and the taps that were triggers with the
    // shot each one aimed.
    int taps() const { return taps_; }
    int triggers() const { return triggers_; }
    int triggersAimed(BotShot shot) const { return aimed_[static_cast<int>(shot)]; }

    BotSettings& settings() { return settings_; }

    // Where it taps: the middle of the screen, clear of the margins a main
    // scene refuses.
    static ve::Vec2 tapPoint();
    // The tap itself, as a finger would: touch began and ended at `at` (world points).
    static void tapAt(ve::Vec2 at);
    // A quick swipe as a finger would: touch began at `from`, `moves` equal
    // moves adding up to `by`, ended where it stands, all within one frame.
    static void swipeAt(ve::Vec2 from, ve::Vec2 by, int moves = 6);

private:
    enum class Screen { None, Menu, Turn, Busy, Continue, GameOver, Rewards };

    void findGameplay(ve::Scene* running);
    Screen look() const;
    // The standing enemy the gunman faces on the flight above, or null.
    Enemy* target() const;
    // Whether the gun points where `shot` wants it now.
    bool onTarget(BotShot shot, Enemy* enemy);
    BotShot nextShot();
    void tap();
    void tapButton(ve::Node* button);
    // The button to press on a continue or game-over screen now, or null.
    ve::Node* screenButton(Screen screen) const;
    // The button to press on the topmost reward screen now, or null;
    // `mustRest` is cleared for buttons that pulse for as long as they show.
    SPButton* rewardsButton(const GameScene& main, bool& mustRest) const;

    BotSettings settings_;
    std::vector<BotShot> plan_;
    std::size_t planUsed_ = 0;
    bool attached_ = false;
    std::function<void()> afterLook_;

    // Held so that a replaced scene cannot be mistaken for a new one at the
    // same address; let go as soon as another scene runs.
    ve::RefPtr<ve::Scene> scene_;
    ve::RefPtr<Gameplayb2d> gameplay_;
    int searchWait_ = 0;      // frames until a scene without a layer is searched again

    Screen lastScreen_ = Screen::None;
    int framesOnScreen_ = 0;  // frames the current kind of screen has been seen
    int holdFrames_ = 0;      // after a trigger: frames left before it may tap again
    int missWaited_ = 0;      // frames a deliberate miss has waited for a clear sky
    std::minstd_rand random_;
    bool turnDecided_ = false;  // the unplanned shot of this turn has been drawn
    BotShot turnShot_ = BotShot::Head;

    int taps_ = 0;
    int triggers_ = 0;
    int aimed_[3] = {0, 0, 0};
};
