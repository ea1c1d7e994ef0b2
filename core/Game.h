#pragma once
// The game's process-wide state: a few values that carry across scenes within
// one launch (never saved), the operations over the persistent values every
// screen shares (coins, best score, level, the lose/win streak, the launch
// count, the promotion rotation) and small shared utilities. It owns no screen.
//
// Persistent operations read or write the scrambled store at once. They and
// the utilities are static, so callers may write Game::f() or
// Game::getInstance()->f(); the carried values are virtual getter/setter pairs
// on the instance. Game thread only.
#include <functional>
#include <string>
#include <vector>

#include "core/GameIds.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

// How hard a flight of stairs is to climb and shoot from ("VERY EASY",
// "EASY", "MEDIUM", "HARD").
enum STAIR_DIFFICULTY : int32_t {
    STAIR_DIFFICULTY_NONE = -1,
    STAIR_DIFFICULTY_VERY_EASY = 0,
    STAIR_DIFFICULTY_EASY = 1,
    STAIR_DIFFICULTY_MEDIUM = 2,
    STAIR_DIFFICULTY_HARD = 3,
};

// A flight's number of steps and landing-width factor.
struct StairsInfo {
    int count = 0;
    int width = 0;
};

namespace ve {
class Action;
class Node;
}

// A carried value: a virtual getter and setter over one field.
#define GAME_CARRIED_VALUE(Type, Name)                     \
public:                                                    \
    virtual Type get##Name() const { return Name##_; }     \
    virtual void set##Name(Type value) { Name##_ = value; } \
                                                           \
private:                                                   \
    Type Name##_{};

class Game : public ve::Ref {
public:
    // The shared instance, made on first use, never destroyed.
    static Game* getInstance();
    ~Game() override;

    // The run's score carried into the next level; the next run starts with it.
    GAME_CARRIED_VALUE(int, GameScoreOnGameOver)
    // The head-shot streak carried into the next level.
    GAME_CARRIED_VALUE(int, HeadShotsOnGameOver)
    // -3..3, set by each game preparation from the streak (difficultyForStreak).
    GAME_CARRIED_VALUE(int, DifficultyCoeficent)
    // Written by the stairs layout; 0 at the start of each run.
    GAME_CARRIED_VALUE(int, LastStairWidth)
    GAME_CARRIED_VALUE(int, LastStairCount)
    // Kills since the last game-over screen; a continue needs at least 5.
    GAME_CARRIED_VALUE(int, Killed_enemies_count_before_gameover)
    // The loading screen shows only on the first preparation of a launch.
    GAME_CARRIED_VALUE(bool, DidShowLoading)
    // The daily reward's timer ran out: open the reward screen when possible.
    GAME_CARRIED_VALUE(bool, OpenDailyRewardASAP)

public:
    // ---- persistent values ----
    // Launch count "Ses" (raised once per launch at the end of start-up).
    static int getSession();
    // "level_reached", from 0.
    static int getLevelIndex();
    // Draws the kills needed for the current level and stores them under
    // "current_level_requarement" (see levelRequirementBounds).
    static void generateLevelRequarement();
    // The kills needed for level index `level` lie in [low, high]; equal for
    // the fixed early levels.
    static void levelRequirementBounds(int level, int& low, int& high);
    static int getCoins();
    // Coins never go below 0. A positive amount is reported to every coins
    // observer (the coin-collecting missions listen).
    static void addCoins(int amount);
    // `observer(amount)` runs after each addCoins of a positive amount, in the
    // order added. For the life of the process.
    using CoinsObserver = std::function<void(int amount)>;
    static void addCoinsObserver(CoinsObserver observer);
    // Best score of a mode ("score_%i"; the game uses mode 0).
    static int getScore(int mode);
    static void setScore(int score, int mode);

    // The lose/win streak "loose_count": +1 per game over; a level completed
    // while it is not positive lowers it by 3 (not below -9), one completed
    // while it is positive resets it to 0.
    static int get_loose_count();
    static void set_loose_count(int value);
    static void recordGameOverInStreak();
    static void recordLevelCompletedInStreak();
    // -3..3 from the streak: long losing streaks make runs easier (negative),
    // long winning ones harder (positive).
    static int difficultyForStreak(int streak);

    // First launch: the rotation of promoted games 9, 10, 11.
    static void setPromotionsSequence();
    // The next promoted game of the rotation (0 before it was written).
    static int get_next_promotion();

    // Adds `count` to the kills made with gun `gun` ("killedEnemiesWithGun_%i").
    static void addKilledEnemiesWithGun(int gun, int count);
    // The current level's boss hit points, stored as a float; 0 = none stored.
    static void setBossPreviousHP(int value);
    static float getBossPreviousHP();
    // The current level's boss kind, stored as a float; 0 = not chosen.
    static void setPreviousBoss(int type);
    static void setBeterGunIncreaser(int value);
    static bool is_gplay_connected();

    // ---- stairs layout (core/GameStairs.cpp) ----
    // Steps and landing factor of the tower's flight number `index` (0 = the
    // run's first) at level index `level`; may write LastStairWidth/Count.
    StairsInfo getStairsInfo(int level, int index);
    // From the last flight's width and count; (3, 4) on a run's first use.
    StairsInfo get_stairs_by_difficulty(STAIR_DIFFICULTY difficulty);
    // One roll of the difficulty of a flight at `level` (7 and above) with
    // the current DifficultyCoeficent.
    STAIR_DIFFICULTY roll_stairs_difficulty(int level);
    // The 15 flight colours; the level picks one, some outfits their own.
    static const std::vector<ve::Color3B>& stairs_colors();
    static ve::Color3B get_stairs_color_by_index(int level, SHOP_ITEM outfit);

    // ---- bosses (core/GameBosses.cpp) ----
    // The boss's name in capitals; "" for anything but a boss of 20000..20059.
    static std::string get_boss_name_by_type(ENEMY_TYPE type);
    // The colour of the boss's blood and bullet splashes; (0, 0, 0) for
    // anything but a boss.
    static ve::Color3B get_boss_blood_color(ENEMY_TYPE type);
    // Every boss, 20000..20059 ascending.
    static std::vector<ENEMY_TYPE> get_available_bosses();

    // ---- utilities ----
    // Degrees counter-clockwise from +x in (0, 360]: a direction of exactly 0
    // gives 360.
    static float pointPairToBearingDegrees(const ve::Vec2& from, const ve::Vec2& to);
    // The node's rotation in world space, in the engine's clockwise degrees.
    static float getRotationWorld(const ve::Node* node);
    // Centres the two siblings as a pair on their parent's width, `gap` points
    // apart; y unchanged. Both must be anchored at their horizontal centre.
    static void align_x_side_by_side(ve::Node* left, ve::Node* right, float gap);
    // Runs a fresh copy of `action` on `node` and on every descendant (depth
    // first); `action` itself is not run.
    static void runRecursiveAction(ve::Node* node, const ve::Action* action);
    static bool is_same_strings(const std::string& a, const std::string& b);
    // The mission-completed banner, dropped in over the main scene for 2 s, by
    // the presenter the screens registered; nothing without one.
    static void show_mission_complete_notification(int mission);
    using MissionBannerPresenter = std::function<void(int mission)>;
    static void setMissionBannerPresenter(MissionBannerPresenter presenter);
    // "I've just scored <best> in #Velvo game! <store link> Can you beat me?"
    static std::string getShareText();
    // The game's hashtag, in the share text and on the result card.
    static constexpr const char* kShareHashtag = "#Velvo";

protected:
    Game() = default;
};

#undef GAME_CARRIED_VALUE
