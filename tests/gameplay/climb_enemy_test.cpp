// The enemies of a level: which kinds come, the boss after the level's kills
// (kept with its hit points across attempts), and how each kind walks in.
#include <algorithm>
#include <cmath>
#include <set>

#include "climb_fixture.h"
#include "combat/BlackList.h"
#include "core/Game.h"

namespace climb_test {
namespace {

class EnemyArrival : public ClimbTest {};

TEST_F(EnemyArrival, KindTwoJoinsTheOrdinaryEnemiesFromLevelIndexFour) {
    struct Case {
        int level;
        std::set<int> kinds;
    };
    // Level indices 3 and 4 sit on either side of the change; 0 and 9 show that it holds further
    // away.
    for (const Case& c : {Case{0, {1, 3}}, Case{3, {1, 3}}, Case{4, {1, 2, 3}}, Case{9, {1, 2, 3}}}) {
        SCOPED_TRACE(c.level);
        gameplay_test::startRun(c.level);
        // The layer is not prepared, so no enemy has been created yet. With 200 kills required,
        // all 200 calls below fall before the boss's turn and return ordinary enemies.
        layer->kills_required = 200;
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            Enemy* enemy = layer->add_enemy(ve::Vec2(W() * 0.5f, 100), false);
            ASSERT_NE(enemy, nullptr);
            EXPECT_EQ(enemy->hp, 1);
            seen.insert(enemy->enemy_type);
        }
        // Comparing whole sets catches a kind that never came as well as one that came too early.
        EXPECT_EQ(seen, c.kinds);

        freshLayer();
    }
}

TEST_F(EnemyArrival, AfterTheLevelsKillsComesTheBossAndThenNobody) {
    prepareRun(4);
    // Four ordinary enemies and the boss: the counter includes both.
    ASSERT_EQ(layer->enemies_created, 5);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_NE(flight(i)->enemy, nullptr) << "flight " << i;
        EXPECT_FALSE(Enemy::is_boss(flight(i)->enemy->enemy_type)) << "flight " << i;
    }
    Enemy* boss = flight(5)->enemy;
    ASSERT_NE(boss, nullptr);
    const ENEMY_TYPE type = ENEMY_TYPE(ShopManager::getInstance()->get_available_boss());
    EXPECT_EQ(boss->enemy_type, type) << "the next boss of the black list";
    EXPECT_EQ(boss->hp, BlackList::get_boss_hp(type));
    EXPECT_EQ(boss->hp, 10) << "every boss has 10 hit points at level index 0";
    // Creating the boss stores its kind and hit points at once, which is what lets a later attempt
    // bring it back.
    EXPECT_EQ(Game::getBossPreviousHP(), float(boss->hp));
    EXPECT_EQ(SPUserDefault::getInstance()->getFloatForKey("previousBoss", 0), float(type));
    EXPECT_FALSE(boss->isVisible());
    // A disabled body takes no part in collisions, so the hidden boss cannot be struck before its
    // entrance.
    EXPECT_FALSE(boss->body->IsEnabled());
    EXPECT_EQ(boss->getLocalZOrder(), 1000010);
    EXPECT_EQ(boss->getTag(), 2);
    EXPECT_EQ(boss->delegate, static_cast<ObjectDelegate*>(layer));
    for (std::size_t i = 6; i < layer->flights.size(); ++i) EXPECT_EQ(flight(int(i))->enemy, nullptr) << "flight " << i;
    // A refused call returns null and leaves the counter alone, as the next line checks.
    EXPECT_EQ(layer->add_enemy(ve::Vec2(W() * 0.5f, 100), false), nullptr);
    EXPECT_EQ(layer->enemies_created, 5);
}

TEST_F(EnemyArrival, AReplayedLevelBringsBackTheSameBossAsItWasLeft) {
    prepareRun(4, 5);
    // Kind and hit points are copied out because this enemy goes away with its layer below.
    const ENEMY_TYPE first = flight(5)->enemy->enemy_type;
    const int full = flight(5)->enemy->hp;
    EXPECT_EQ(full, BlackList::get_boss_hp(first));

    // The attempt is lost with the boss wounded; the black list meanwhile
    // moved on to another boss.
    Game::setBossPreviousHP(3);
    ShopManager::getInstance()->set_enemy_defeated(first);
    // If the black list still offered the same boss, the test could not tell a remembered boss
    // from a newly chosen one.
    ASSERT_NE(ShopManager::getInstance()->get_available_boss(), int(first));

    // Only the layer is replaced; the stored boss and its 3 hit points must survive into the
    // second prepareRun.
    freshLayer();
    prepareRun(4, 5);
    Enemy* again = flight(5)->enemy;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->enemy_type, first);
    EXPECT_EQ(again->hp, 3);
    EXPECT_EQ(Game::getBossPreviousHP(), 3.0f) << "the stored remainder stays as it was";
}

TEST_F(EnemyArrival, EachOrdinaryKindWalksOntoItsLandingInItsOwnWay) {
    struct Case {
        ENEMY_TYPE kind;
        int frames;          // until it stands on the landing
        float rise;          // in enemy heights above the straight line
        bool wobbles;
    };
    // At 60 frames a second the walks last 0.5 s, 1.5 s and 0.35 s.
    const Case cases[] = {
        {ENEMY_TYPE_ORDINARY_1, 30, 0.0f, false},
        {ENEMY_TYPE_ORDINARY_2, 90, 0.0f, true},
        {ENEMY_TYPE_ORDINARY_3, 21, 0.6f, false},
    };
    // Level index 6 allows all three ordinary kinds, and ten enemies give each a good chance to
    // appear. The search below still asserts that one was found.
    prepareRun(10, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Stairs* f = nullptr;
        for (const auto& candidate : layer->flights)
            if (candidate->enemy && candidate->enemy->enemy_type == c.kind && !candidate->enemy_arriving) {
                f = candidate.get();
                break;
            }
        ASSERT_NE(f, nullptr) << "no enemy of this kind in the tower";
        Enemy* enemy = f->enemy;
        const float half = enemy->getContentSize().height * 0.5f;
        const ve::Vec2 from = enemy->getPosition();
        const ve::Vec2 finish = onLayer(f, f->enemy_finish_pos) + ve::Vec2(0, half);

        layer->move_enemy_to_finish_pos(f);
        EXPECT_TRUE(enemy->isVisible());
        EXPECT_TRUE(enemy->in_play);
        EXPECT_TRUE(f->enemy_arriving);
        // The body is switched on at the start of the walk, not on the landing.
        EXPECT_TRUE(enemy->body->IsEnabled());
        EXPECT_EQ(enemy->getNumberOfRunningActionsByTag(332), 1u);

        float highest = -1e9f, widest = 0;
        // Stops one frame before the arrival, so that the walk is seen running up to its last
        // frame and gone right after it.
        for (int frame = 1; frame < c.frames; ++frame) {
            frames(1);
            EXPECT_EQ(enemy->getNumberOfRunningActionsByTag(332), 1u) << "frame " << frame;
            // The wobble runs under its own tag beside the walk, so it has to be stopped
            // separately when the walk ends.
            EXPECT_EQ(enemy->getNumberOfRunningActionsByTag(333), c.wobbles ? 1u : 0u) << "frame " << frame;
            highest = std::max(highest, enemy->getPositionY());
            widest = std::max(widest, std::fabs(enemy->getRotation()));
        }
        frames(1);
        EXPECT_TRUE(Near(enemy->getPosition(), finish, 0.01f));
        EXPECT_EQ(enemy->getNumberOfRunningActions(), 0u) << "nothing keeps running on the landing";
        EXPECT_EQ(enemy->getRotation(), 0.0f) << "stands upright";
        EXPECT_FALSE(f->reached) << "only the boss and fleeing enemies mark a landing reached";

        // A straight walk never rises above its higher end, so any height beyond this is the jump.
        // For kind 3 at least 0.9 * 0.6 = 0.54 enemy heights are asked for, since whole frames can
        // miss the very top.
        const float line = std::max(from.y, finish.y);
        if (c.rise > 0)
            EXPECT_GT(highest, line + 0.9f * c.rise * enemy->getContentSize().height);
        else
            EXPECT_LE(highest, line + 0.01f);
        if (c.wobbles) {
            // The tilt swings to 4 degrees at most; the lower limit of 3 shows that it really
            // swings.
            EXPECT_GT(widest, 3.0f);
            EXPECT_LE(widest, 4.0f + 1e-3f);
        } else {
            EXPECT_EQ(widest, 0.0f);
        }
    }
}

TEST_F(EnemyArrival, NothingToBringWithoutAnEnemy) {
    prepareRun(4);
    // Child and action counts show that neither an enemyless flight nor a null one adds anything
    // to the layer.
    const std::size_t children = layer->getChildrenCount();
    layer->move_enemy_to_finish_pos(flight(8));  // above the boss: no enemy
    layer->move_enemy_to_finish_pos(nullptr);
    EXPECT_FALSE(flight(8)->enemy_arriving);
    EXPECT_EQ(layer->getChildrenCount(), children);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
}

} // namespace
} // namespace climb_test
