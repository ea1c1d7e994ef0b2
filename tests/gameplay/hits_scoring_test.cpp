// What a player's bullet on an enemy is worth: points by level and hit box,
// damage by the held gun, kills and their bookkeeping, coins per kill, the
// head-shot streak with its labels and voices, and a boss that survives.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "gameplay/LooseParts.h"
#include "gameplay/WeaponDroped.h"
#include "hits_fixture.h"
#include "progression/Missions.h"

namespace {

using hits_test::HitsTest;
using hits_test::storedInt;

using HitScoring = HitsTest;

// Levels count from zero, so a body hit pays level + 1 and a head hit twice that: level 4 gives 5
// for the body and 10 for the head. The overlay label must carry the same figure as the score.
TEST_F(HitScoring, PointsAreTheLevelNumberDoubledForTheHead) {
    struct Row {
        int level;
        bool head;
        int points;
    };
    const Row rows[] = {{0, false, 1}, {0, true, 2}, {4, false, 5}, {4, true, 10}, {9, true, 20}};
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level) + (row.head ? " head" : " body"));
        gameplay_test::startRun(row.level);
        Enemy* enemy = enemyOn(tower[2], 1, ENEMY_TYPE_ORDINARY_1);
        const int before = layer->getScore();
        const int reportsBefore = reports.score_changed;
        strike(enemy, row.head);
        EXPECT_EQ(layer->getScore() - before, row.points);
        EXPECT_EQ(reports.score_changed - reportsBefore, 1);
        ASSERT_FALSE(layer->score_labels.empty());
        const ve::Label* label = layer->score_labels.back().get();
        EXPECT_EQ(label->getString(), "+" + std::to_string(row.points));
        EXPECT_EQ(label->getColor(), row.head ? ve::Color3B(244, 193, 79) : ve::Color3B::white());
        EXPECT_EQ(label->getParent(), overlay);
    }
}

// Each boss starts with 12 hit points and takes one bullet, so gun 1 leaves 12 - 8 = 4 after a
// body hit and 12 - 16 = -4 after a head hit. Hit points are not clamped at zero, and the HUD gets
// the negative figure too.
TEST_F(HitScoring, DamageIsTheHeldGunsDoubledForTheHead) {
    struct Row {
        int gun;
        bool head;
        int remaining;  // of 12 hit points
    };
    // Gun 1 does 8 a bullet, gun 14 does 3, gun 36 does 15.
    const Row rows[] = {{1, false, 4}, {1, true, -4}, {14, false, 9}, {14, true, 6}, {36, false, -3}};
    for (const Row& row : rows) {
        SCOPED_TRACE("gun " + std::to_string(row.gun) + (row.head ? " head" : " body"));
        hold(row.gun);
        Enemy* boss = enemyOn(tower[2], 12);
        strike(boss, row.head);
        EXPECT_EQ(boss->getHp(), row.remaining);
        EXPECT_EQ(boss->killed, row.remaining <= 0);
        // The boss's hit points go to the HUD's bar, not to hearts of its own.
        EXPECT_EQ(reports.boss_bar_hp, row.remaining);
    }
}

TEST_F(HitScoring, ABossSurvivingABodyHitShowsItsDamageFleesAndIsFollowed) {
    forget();
    hold(1);
    Enemy* boss = enemyOn(tower[1], 12);
    const std::size_t drops = layer->loose_parts.size();
    strike(boss, false);

    EXPECT_EQ(boss->getHp(), 4);
    EXPECT_FALSE(boss->killed);
    int damageLabels = 0;
    // The layer's children are of mixed types, so the cast picks out the labels and the comparison
    // adds 0 or 1. Score labels hang on the overlay and are not met here.
    for (ve::Node* child : layer->getChildren())
        if (auto* label = dynamic_cast<ve::Label*>(child)) damageLabels += label->getString() == "-8";
    EXPECT_EQ(damageLabels, 1);
    EXPECT_NE(boss->getActionByTag(Gameplayb2d::kKnockBackActionTag), nullptr);
    EXPECT_NE(layer->getActionByTag(Gameplayb2d::kFollowUpClimbActionTag), nullptr);
    const std::size_t blood = layer->loose_parts.size() - drops;
    EXPECT_GE(blood, 7u);
    EXPECT_LE(blood, 10u);
    const std::vector<std::string> voices = heard("voices/");
    ASSERT_EQ(voices.size(), 1u);
    // rfind with start 0 can match only at the front, so this tests the prefix and leaves open
    // which voice of that group was played.
    EXPECT_EQ(voices[0].rfind("voices/ev_voice_hit_", 0), 0u) << voices[0];

    // Knocked back for 0.1 s, then it climbs one flight up; the player sets
    // off 0.4 s after the hit.
    frames(9);
    EXPECT_TRUE(boss->moving_up);
    EXPECT_EQ(boss->stairs, tower[2]);
    frames(12);  // 0.35 s
    EXPECT_FALSE(layer->moving);
    // 27 frames in all make 0.45 s, so the start at 0.4 s falls between the two checks. The player
    // heads for tower[1], the flight the boss has just left.
    frames(6);
    EXPECT_TRUE(layer->moving);
    EXPECT_EQ(player->stairs, tower[1]);
}

TEST_F(HitScoring, AKillIsCountedReportedAndSendsThePlayerUp) {
    Enemy* enemy = inPlay(tower[1]);
    ASSERT_NE(enemy, nullptr);
    const int gun = player->weapon->item;
    strike(enemy, false);

    EXPECT_TRUE(enemy->killed);
    EXPECT_EQ(layer->kills, 1);
    EXPECT_EQ(storedInt("killedEnemiesOverall"), 1);
    EXPECT_EQ(Game::getInstance()->getKilled_enemies_count_before_gameover(), 1);
    EXPECT_EQ(storedInt(("killedEnemiesWithGun_" + std::to_string(gun)).c_str()), 1);
    EXPECT_EQ(reports.level_bar, 1);
    EXPECT_EQ(reports.shooted, 1);
    EXPECT_EQ(reports.perfect_end, 1);
    EXPECT_EQ(reports.last_enemy, 0);
    // The body kill throws no coin, and the streak is broken.
    EXPECT_TRUE(layer->coins.empty());
    EXPECT_EQ(layer->headshot_streak, 0);
    // Its flight is free, its gun falls onto it, and it tumbles behind the rest.
    EXPECT_EQ(tower[1]->enemy, nullptr);
    EXPECT_FALSE(enemy->weapon->isVisible());
    ASSERT_EQ(childrenOf<WeaponDroped>(), 1);
    EXPECT_EQ(enemy->getLocalZOrder(), 100001);
    // The climb was accepted, so the next enemy is due.
    EXPECT_TRUE(layer->moving);
    EXPECT_TRUE(layer->bring_next_enemy);

    // The body's switch-off is bracketed: still on after 11 frames (0.18 s), off after 13 (0.22
    // s). A disabled body does not yet make the enemy deletable; that waits for the end of the
    // jump, checked at 103 frames or 1.72 s.
    frames(11);
    EXPECT_TRUE(enemy->body->IsEnabled());
    frames(2);
    EXPECT_FALSE(enemy->body->IsEnabled());
    EXPECT_FALSE(enemy->getMust_be_deleted());
    frames(90);  // the longest body-shot death jump is 1.7 s
    EXPECT_TRUE(enemy->getMust_be_deleted());
}

// With one kill required, this kill fills the quota. It is a head shot on a streak of 3 so that a
// streak label exists and its hiding can be checked: fully transparent, with no label action left
// on it. The next enemy is still called, but the climb that follows other kills does not start.
TEST_F(HitScoring, TheLastOrdinaryKillLeavesThePlayerWaitingForTheBoss) {
    layer->kills_required = 1;
    layer->headshot_streak = 3;
    Enemy* enemy = inPlay(tower[1]);
    strike(enemy, true);
    ASSERT_NE(layer->headshot_label, nullptr);
    EXPECT_EQ(layer->headshot_label->getOpacity(), 0);
    EXPECT_EQ(layer->headshot_label->getActionByTag(Gameplayb2d::kLabelActionTag), nullptr);
    EXPECT_TRUE(layer->bring_next_enemy);
    EXPECT_FALSE(layer->moving);
}

// A refused bullet is still used up: it is marked as collided and for deletion, while the score,
// the kill count and the hit points stay as they were.
TEST_F(HitScoring, BulletsOnADyingEnemyOrOneNotInPlayAreAbsorbed) {
    Enemy* enemy = inPlay(tower[1]);
    strike(enemy, false);
    const int score = layer->getScore();
    // The other pellets of the same pull.
    Shot* late = strike(enemy, true);
    EXPECT_TRUE(late->getColided_object());
    EXPECT_TRUE(late->getMust_be_deleted());
    EXPECT_EQ(layer->getScore(), score);
    EXPECT_EQ(layer->kills, 1);

    Enemy* waiting = tower[2]->enemy;  // hidden, not yet walking in
    // The body is switched on by hand so that a disabled body cannot be what stops the hit; the
    // refusal has to come from the enemy not being in play.
    waiting->body->SetEnabled(true);
    Shot* early = strike(waiting, true);
    EXPECT_TRUE(early->getColided_object());
    EXPECT_FALSE(waiting->killed);
    EXPECT_EQ(waiting->getHp(), 1);
    EXPECT_EQ(layer->getScore(), score);
}

// Only the head shot that takes the streak from 1 to 2 can pay a second coin; from 2 to 3 it is
// one coin again. The body row starts with a streak of 4, so its zero cannot come from lacking a
// streak.
TEST_F(HitScoring, BodyKillsPayNoCoinHeadKillsOneAndASecondHeadShotMayPayTwo) {
    struct Row {
        bool head;
        int streak_before;
        int trials;
    };
    // Counts of coins per kill, by row.
    const Row rows[] = {{false, 4, 20}, {true, 0, 20}, {true, 1, 240}, {true, 2, 60}};
    std::map<int, std::map<std::size_t, int>> outcomes;
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < rows[r].trials; ++i) {
            layer->headshot_streak = rows[r].streak_before;
            Enemy* enemy = enemyOn(tower[2], 1, ENEMY_TYPE_ORDINARY_3);
            const std::size_t before = layer->coins.size();
            strike(enemy, rows[r].head);
            ++outcomes[r][layer->coins.size() - before];
            for (std::size_t c = before; c < layer->coins.size(); ++c)
                ASSERT_EQ(layer->coins[c]->getFlight(), tower[2]) << "coins land on the enemy's flight";
        }
    }
    // Comparing whole maps also rules out other counts: a single kill that paid a coin would add a
    // key and fail the row.
    EXPECT_EQ(outcomes[0], (std::map<std::size_t, int>{{0, 20}}));
    EXPECT_EQ(outcomes[1], (std::map<std::size_t, int>{{1, 20}}));
    EXPECT_EQ(outcomes[3], (std::map<std::size_t, int>{{1, 60}}));
    // Streak 2: one in four draws again, one or two coins: two coins about
    // once in eight kills, never anything else.
    EXPECT_EQ(outcomes[2][1] + outcomes[2][2], 240);
    // Of 240 kills, 240 / 8 = 30 are expected to pay two coins, with a standard deviation of about
    // 5.1. The limits lie about 3.5 deviations below and 4.3 above, so a failure by chance is
    // rare.
    EXPECT_GE(outcomes[2][2], 12);
    EXPECT_LE(outcomes[2][2], 52);
}

TEST_F(HitScoring, AKilledBossPaysThreeToFiveCoinsAboveThePlayerAndIsStruckOffTheList) {
    const std::vector<BlackListEntry> list = ShopManager::getInstance()->get_all_black_list_items();
    ASSERT_FALSE(list.empty());
    // The boss takes the type of the first entry, so that entry is the one to be marked defeated.
    // The local list is a copy and would not show the change, hence the second query after the
    // kill.
    const ENEMY_TYPE type = ENEMY_TYPE(list.front().enemy_type);
    hold(1);
    // Eight hit points less gun 1's 8 leave exactly zero, which already counts as dead.
    Enemy* boss = enemyOn(tower[1], 8, type);
    strike(boss, false);

    EXPECT_TRUE(boss->killed);
    EXPECT_EQ(reports.last_enemy, 1);
    EXPECT_GE(layer->coins.size(), 3u);
    EXPECT_LE(layer->coins.size(), 5u);
    for (const auto& coin : layer->coins) EXPECT_EQ(coin->getFlight(), tower[1]);
    EXPECT_TRUE(ShopManager::getInstance()->get_all_black_list_items().front().defeated);
    EXPECT_FALSE(layer->moving) << "the level's close moves the player, not the kill";
}

TEST_F(HitScoring, HeadShotStreaksShowTheirTextAndPlayTheirVoice) {
    forget();
    layer->kills_required = 100;  // the boss's arrival would hide the label
    struct Row {
        // The new hit is counted before the label is written, so 4 here shows as x5. A first head
        // shot shows no number.
        int streak_before;
        bool head;
        const char* text;   // null: no label shown
        const char* voice;  // null: silence
    };
    const Row rows[] = {
        {0, true, "HEADSHOT", "voices/ev_headshot_2"},
        {1, true, "HEADSHOT x2", "voices/ev_headshot_2"},
        {4, true, "HEADSHOT x5", "voices/ev_voice_unstoppable"},
        {9, true, "HEADSHOT x10", "voices/ev_voice_godlike"},
        {14, true, "HEADSHOT x15", "voices/ev_voice_master"},
        {29, true, "HEADSHOT x30", "voices/ev_voice_like_a_boss"},
        {30, true, "HEADSHOT x31", "voices/ev_voice_like_a_boss"},
        {6, false, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("streak " + std::to_string(row.streak_before) + (row.head ? " head" : " body"));
        layer->headshot_streak = row.streak_before;
        // Emptying the text shows whether this row wrote the label. The label is null until a
        // first head shot creates it, and the body row reads it without a null check, so that row
        // must stay after a head row.
        if (layer->headshot_label) layer->headshot_label->setString("");
        Enemy* enemy = enemyOn(tower[2], 1, ENEMY_TYPE_ORDINARY_1);
        forget();
        strike(enemy, row.head);
        EXPECT_EQ(layer->headshot_streak, row.head ? row.streak_before + 1 : 0);
        const std::vector<std::string> voices = heard("voices/");
        if (row.voice) {
            EXPECT_EQ(voices, std::vector<std::string>{row.voice});
            ASSERT_NE(layer->headshot_label, nullptr);
            EXPECT_EQ(layer->headshot_label->getString(), row.text);
            EXPECT_EQ(layer->headshot_label->getOpacity(), 255);
            EXPECT_EQ(layer->headshot_label->getParent(), overlay);
        } else {
            EXPECT_TRUE(voices.empty());
            EXPECT_EQ(layer->headshot_label->getString(), "");
        }
    }
    // The longest streak is kept.
    EXPECT_EQ(storedInt("headshots"), 31);
}

// Outside a boss fight this body kill would reset the streak to 0. With boss_fight set, the 4
// stays and no label is made.
TEST_F(HitScoring, InABossFightTheKillLeavesTheStreakToTheFrameLoop) {
    layer->boss_fight = true;
    layer->headshot_streak = 4;
    hold(1);
    strike(enemyOn(tower[1], 1), false);
    EXPECT_EQ(layer->headshot_streak, 4);
    EXPECT_EQ(layer->headshot_label, nullptr);
}

// Gun 14 does 6, 3 and 6 here, so the boss keeps 85 of its 100 hit points. The count of 2
// therefore comes from the two head hits and not from a kill, and the body hit between them adds
// nothing.
TEST_F(HitScoring, EveryHeadHitAdvancesTheHeadShotMissionsAlsoOnABossThatLives) {
    hold(14);
    Enemy* boss = enemyOn(tower[1], 100);
    strike(boss, true);
    strike(boss, false);
    strike(boss, true);
    for (int mission : {2, 3, 4})
        EXPECT_EQ(Missions::get_mission_target_completion(MISSION(mission)), 2) << "mission " << mission;
}

// The mark follows the gun stored in the bullet; the held gun is not set here. Gun 14 is the
// control row, which must leave colour and visibility alone.
TEST_F(HitScoring, SpecialWeaponBulletsLeaveTheirMarkOnTheDead) {
    struct Row {
        int gun;  // of the bullet
        bool charred, vanished;
    };
    const Row rows[] = {{28, true, false}, {64, true, false}, {72, true, false}, {36, false, true}, {14, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE("gun " + std::to_string(row.gun));
        Enemy* enemy = enemyOn(tower[2], 1, ENEMY_TYPE_ORDINARY_1);
        const ve::Color3B torso = enemy->torso_sprite->getColor();
        Shot* shot = bullet(4, row.gun, enemy->getPosition());
        begin(shot, enemy, hits_test::kEnemyTorso);
        ASSERT_TRUE(enemy->killed);
        EXPECT_EQ(enemy->torso_sprite->getColor(), row.charred ? ve::Color3B(20, 20, 20) : torso);
        // Comparing the colour test with the flag checks both directions: a charred head must have
        // the dark colour, any other must not.
        EXPECT_EQ(enemy->head_sprite->getColor() == ve::Color3B(20, 20, 20), row.charred);
        EXPECT_EQ(enemy->isVisible(), !row.vanished);
    }
}

} // namespace
