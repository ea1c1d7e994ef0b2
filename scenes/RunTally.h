#pragma once
// What the runs of one launch have come to: the main scene counts every
// report of its gameplay layer here, and the count carries from scene to scene
// (each run, restart and level is a new scene). The autoplay summary and the
// whole-run tests read it. Game thread only.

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
    int score = 0;             // the current run's score; a completed level carries it on
    int best_score = 0;        // the best run score of the launch

    // The launch's tally; reset() starts it over (a new session in a test).
    static RunTally& session();
    static void reset() { session() = RunTally{}; }
};
