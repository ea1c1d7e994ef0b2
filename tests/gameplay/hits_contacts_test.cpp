// Contacts the world reports and what they mean: bullets reaching an enemy or
// the player through real steps, a coin touching two boxes at once, shots
// turning solid once they leave their shooter, strikes on flights and the
// sprites the sorting leaves out.
#include <gtest/gtest.h>

#include <set>

#include "engine/skeleton/SkeletonNode.h"
#include "gameplay/DroppedArmor.h"
#include "gameplay/LooseParts.h"
#include "gameplay/WeaponDroped.h"
#include "hits_fixture.h"

namespace {

using hits_test::fixtureOf;
using hits_test::HitsTest;
using hits_test::kPlayerHead;
using hits_test::kPlayerTorso;

using HitContacts = HitsTest;

// Runs contacts through real physics steps, where the HitContacts tests hand a made-up contact
// straight to the layer's hooks. Stepping tests place a coin or fire a shot, call update() through
// physicsFrames(), and read the result from the sprites, the layer and the recorded reports. No
// director frames run, so actions and drawing play no part. The direct tests use begin() and end()
// to pick the exact pair and fixture, which suits tables of tags, guns and states.
class Stepping : public HitsTest {
protected:
    // Steps the layer until `shot` has been resolved; false when it never was.
    bool stepUntilResolved(Shot* shot, int maxFrames = 40) {
        // Stops at the step that marks the shot, so the state read next is that of the hit itself.
        // Callers go on using the shot and its body, which relies on both outliving the step that
        // retires them.
        for (int i = 0; i < maxFrames && !shot->getMust_be_deleted(); ++i) physicsFrames(1);
        return shot->getMust_be_deleted();
    }
    // Makes a coin the layer also lists in coins. With pays false it still takes part in contacts
    // but adds nothing to the purse, which makes it usable as a probe.
    Coin* coinAt(ve::Vec2 world, bool pays) {
        Coin* coin = Coin::create(layer->getWorld(), ve::Size(0.04f * wc(), 0.04f * wc()));
        coin->setPosition(layer->convertToNodeSpace(world));
        coin->prepare();
        layer->addChild(coin, 1000100, 6);
        coin->setCan_give_coin(pays);
        layer->coins.push_back(coin);
        return coin;
    }
    // Where the player's head box sits on its torso box, in world space.
    ve::Vec2 neck() const {
        const ve::Sprite* torso = player->torso_sprite;
        // The torso's centre plus half its height is its top edge: a centre at y 30 and a height
        // of 40 give y 50. This is in the player's space and is converted to world space below.
        const ve::Vec2 top(torso->getPositionX(), torso->getPositionY() + torso->getBoundingBox().size.height / 2);
        return player->convertToWorldSpace(ve::Vec2(player->getContentSize().width / 2, top.y));
    }
    // The shot starts 60 units to the right of the target wherever the enemy stands, so the enemy
    // only decides whose shot it is. The layer adds new shots at the end of enemy_shots, hence
    // back().
    Shot* enemyFiresAt(Enemy* enemy, ve::Vec2 target) {
        layer->shoot(enemy, target + ve::Vec2(60, 0), target);
        return layer->enemy_shots.back().get();
    }
};

TEST_F(Stepping, ABulletFlyingIntoTheEnemysHeadIsAHeadKill) {
    Enemy* enemy = inPlay(tower[1]);
    const ve::Vec2 head = worldOf(enemy->head_sprite);
    // Starts 50 units to the left at head height, so the flight is level and meets the head box,
    // not the torso.
    layer->shoot(player, head + ve::Vec2(-50, 0), head);
    ASSERT_EQ(layer->player_shots.size(), 1u);
    Shot* shot = layer->player_shots.back().get();
    ASSERT_TRUE(stepUntilResolved(shot));

    EXPECT_TRUE(shot->getColided_object());
    EXPECT_TRUE(shot->getHit_head());
    EXPECT_FALSE(shot->body->IsEnabled());
    EXPECT_FALSE(shot->isVisible());
    EXPECT_TRUE(enemy->killed);
    // One head kill from a fresh score is worth 2 points, starts the streak at 1 and leaves one
    // coin.
    EXPECT_EQ(layer->getScore(), 2);
    EXPECT_EQ(layer->headshot_streak, 1);
    EXPECT_EQ(layer->coins.size(), 1u);
    EXPECT_EQ(reports.shooted_head, 1);
}

TEST_F(Stepping, ACoinTouchingTheHeadAndTheBodyBoxInOneStepPaysOnce) {
    // A coin that cannot pay shows where the two boxes meet: after one step
    // it touches both.
    Coin* probe = coinAt(neck(), false);
    physicsFrames(1);
    std::set<uint16_t> touched;
    // Box2D lists a contact as soon as the bounding boxes overlap, so IsTouching() is needed to
    // keep real touches. Either fixture may be the player's, so both categories go into the set;
    // the coin's own does no harm there.
    for (b2ContactEdge* edge = probe->body->GetContactList(); edge; edge = edge->next)
        if (edge->contact->IsTouching()) {
            touched.insert(edge->contact->GetFixtureA()->GetFilterData().categoryBits);
            touched.insert(edge->contact->GetFixtureB()->GetFilterData().categoryBits);
        }
    ASSERT_TRUE(touched.count(kPlayerTorso) && touched.count(kPlayerHead)) << "the probe does not touch both boxes";
    EXPECT_EQ(reports.coins_collected, 0);
    // Switched off so that the probe takes no part in the step that tests the paying coin.
    probe->body->SetEnabled(false);

    const int purse = Game::getCoins();
    Coin* coin = coinAt(neck(), true);
    // Both boxes begin contact within this single step. The first must retire the coin so that the
    // second is ignored: a purse of 10 becomes 11, not 12.
    physicsFrames(1);
    EXPECT_EQ(Game::getCoins(), purse + 1);
    EXPECT_EQ(reports.coins_collected, 1);
    EXPECT_TRUE(coin->getMust_be_deleted());
    EXPECT_FALSE(coin->body->IsEnabled());
    physicsFrames(2);
    EXPECT_EQ(Game::getCoins(), purse + 1);
}

TEST_F(Stepping, AShotTurnsSolidOnceItHasLeftItsShooter) {
    const ve::Vec2 centre = worldOf(player);
    layer->shoot(player, centre, centre + ve::Vec2(0, 300));
    Shot* shot = layer->player_shots.back().get();
    b2Fixture* circle = fixtureOf(shot);
    ASSERT_TRUE(circle->IsSensor());
    int frames = 0;
    // The change comes when the shot's contact with its shooter ends. The limit of 20 keeps a shot
    // that never changes from hanging the test.
    while (circle->IsSensor() && frames < 20) {
        physicsFrames(1);
        ++frames;
    }
    EXPECT_FALSE(circle->IsSensor()) << "still a sensor after " << frames << " frames";
    EXPECT_GT(frames, 1) << "it left a box it started inside";
    // A circle and a box shape each have a single child, so index 0 covers the whole fixture.
    for (b2Fixture* box = player->body->GetFixtureList(); box; box = box->GetNext())
        EXPECT_FALSE(b2TestOverlap(circle->GetAABB(0), box->GetAABB(0)));

    // One fired where no figure stands never leaves anything and stays a sensor.
    layer->shoot(player, centre + ve::Vec2(150, 100), centre + ve::Vec2(150, 400));
    b2Fixture* clear = fixtureOf(layer->player_shots.back().get());
    physicsFrames(5);
    EXPECT_TRUE(clear->IsSensor());
}

TEST_F(Stepping, TheEnemysBulletTakesTheArmourFirstAndTheRunNext) {
    ASSERT_TRUE(player->armor);
    Enemy* enemy = inPlay(tower[1]);
    Shot* first = enemyFiresAt(enemy, worldOf(player->torso_sprite));
    // Every flag is set to the opposite of what the hit should leave, so the checks below cannot
    // pass on values that were already right.
    layer->moving = layer->firing = layer->return_fire = layer->enemy_firing = layer->shot_hit = true;
    layer->aiming = layer->sweep_down = player->aim_shown = false;
    ASSERT_TRUE(stepUntilResolved(first));

    EXPECT_FALSE(player->armor);
    EXPECT_EQ(reports.gameover, 0);
    EXPECT_FALSE(layer->game_over);
    // Losing the armour is reported as a head hit, although the bullet was aimed at the torso and
    // struck the player.
    EXPECT_EQ(reports.shooted_head, 1);
    std::vector<DroppedArmor*> pieces;
    for (ve::Node* child : layer->getChildren())
        if (auto* piece = dynamic_cast<DroppedArmor*>(child)) pieces.push_back(piece);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NE(pieces[0]->getKind(), pieces[1]->getKind());
    for (DroppedArmor* piece : pieces) EXPECT_EQ(piece->getFlight(), player->stairs);
    // A negative product means opposite signs, such as 2 and -3 giving -6. A piece with no
    // sideways speed would fail as well.
    EXPECT_LT(pieces[0]->body->GetLinearVelocity().x * pieces[1]->body->GetLinearVelocity().x, 0)
        << "the two pieces fly apart";
    // The turn starts again with the sweep moving down.
    EXPECT_FALSE(layer->moving || layer->firing || layer->return_fire || layer->enemy_firing || layer->shot_hit);
    EXPECT_TRUE(layer->aiming && layer->sweep_down && player->aim_shown);
    EXPECT_EQ(childrenOf<WeaponDroped>(), 0);

    Shot* second = enemyFiresAt(enemy, worldOf(player->torso_sprite));
    ASSERT_TRUE(stepUntilResolved(second));
    EXPECT_EQ(reports.gameover, 1);
    EXPECT_TRUE(layer->game_over);
    EXPECT_FALSE(player->weapon->isVisible());
    EXPECT_EQ(childrenOf<WeaponDroped>(), 1);

    // A later pellet of the same volley changes nothing.
    const std::size_t drops = layer->loose_parts.size();
    begin(bullet(3), player, kPlayerTorso);
    EXPECT_EQ(reports.gameover, 1);
    EXPECT_EQ(childrenOf<WeaponDroped>(), 1);
    EXPECT_EQ(layer->loose_parts.size(), drops);
}

TEST_F(HitContacts, BulletsStrikingAFlightAnEnemyIsArrivingOnThrowDebris) {
    Stairs* flight = tower[2];
    flight->body->SetEnabled(true);
    struct Row {
        int tag, gun;
        bool arriving;
        int debris_min, debris_max;
        bool explosion;
    };
    const Row rows[] = {
        {4, 14, true, 3, 5, false},  // a player's bullet knocks bits off
        {3, 4, true, 3, 5, false},   // so does an enemy's
        {4, 64, true, 0, 0, true},   // a launcher's shell explodes instead
        {4, 14, false, 0, 0, false}, // an empty flight stops nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("tag " + std::to_string(row.tag) + " gun " + std::to_string(row.gun) +
                     (row.arriving ? " arriving" : " empty"));
        // Whether an enemy is arriving decides if the flight stops the shot; the flight's body
        // stays enabled in every row.
        flight->enemy_arriving = row.arriving;
        // Parts, skeletons and shakes pile up from row to row, so each row is judged by its
        // difference from these counts.
        const std::size_t parts = layer->loose_parts.size();
        const int skeletons = childrenOf<ve::SkeletonNode>();
        const int shakes = reports.shakes;
        Shot* shot = bullet(row.tag, row.gun, flight->getPosition());
        begin(shot, flight);
        const int debris = int(layer->loose_parts.size() - parts);
        EXPECT_GE(debris, row.debris_min);
        EXPECT_LE(debris, row.debris_max);
        for (std::size_t i = parts; i < layer->loose_parts.size(); ++i)
            EXPECT_NE(dynamic_cast<DropedPart*>(layer->loose_parts[i].get()), nullptr);
        // The explosion shows up as one new skeleton node on the layer.
        EXPECT_EQ(childrenOf<ve::SkeletonNode>() - skeletons, row.explosion ? 1 : 0);
        EXPECT_EQ(shot->getMust_be_deleted(), row.arriving);
        EXPECT_EQ(shot->isVisible(), !row.arriving);
        EXPECT_EQ(reports.shakes - shakes, row.arriving ? 1 : 0);
        EXPECT_FALSE(shot->getColided_object()) << "a strike on a flight is still a miss";
    }
}

TEST_F(HitContacts, ASpecialShotIsRetiredWhereItStrikesAndCountsAsAHitOnlyOnAnEnemy) {
    Enemy* enemy = inPlay(tower[1]);
    Shot* onEnemy = bullet(8, 31, enemy->getPosition());
    begin(onEnemy, enemy, hits_test::kEnemyTorso);
    EXPECT_TRUE(layer->shot_hit);
    EXPECT_TRUE(onEnemy->getMust_be_deleted());
    EXPECT_FALSE(onEnemy->body->IsEnabled());
    EXPECT_EQ(enemy->getHp(), 1) << "the special shot itself does no damage";

    // Cleared because the hit on the enemy raised it; otherwise the flight strike could not be
    // shown to leave it down.
    layer->shot_hit = false;
    tower[2]->body->SetEnabled(true);
    tower[2]->enemy_arriving = true;
    Shot* onFlight = bullet(8, 31, tower[2]->getPosition());
    begin(onFlight, tower[2]);
    EXPECT_FALSE(layer->shot_hit);
    EXPECT_TRUE(onFlight->getMust_be_deleted());
}

TEST_F(HitContacts, OnlyAShotLeavingTheKindOfFigureThatFiresItTurnsSolid) {
    Enemy* enemy = inPlay(tower[1]);
    struct Row {
        int tag;
        bool at_player;
        bool solid;
    };
    // Tags 4 and 8 turn solid on leaving the player, 3 and 7 on leaving an enemy. The last three
    // rows cross them over, and the shot must stay a sensor.
    const Row rows[] = {{4, true, true}, {3, false, true}, {8, true, true}, {7, false, true},
                        {4, false, false}, {3, true, false}, {8, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE("tag " + std::to_string(row.tag) + (row.at_player ? " leaving the player" : " leaving an enemy"));
        Shot* shot = bullet(row.tag);
        // Player and Enemy pointers have no common type for the conditional, so one side is cast
        // to the shared base.
        SPPhysicsSprite* figure = row.at_player ? static_cast<SPPhysicsSprite*>(player) : enemy;
        end(figure, shot);  // either order of the pair
        EXPECT_EQ(fixtureOf(shot)->IsSensor(), !row.solid);
        EXPECT_FALSE(shot->getMust_be_deleted());
    }
}

TEST_F(HitContacts, SpritesAlreadyRetiredInThisStepAreLeftOut) {
    struct Row {
        const char* what;
        void (*retire)(SPPhysicsSprite*);
    };
    // Either mark alone must be enough, so each row sets just one of them.
    const Row rows[] = {
        {"body switched off", [](SPPhysicsSprite* s) { s->body->SetEnabled(false); }},
        {"body marked for removal", [](SPPhysicsSprite* s) { s->must_remove_body = true; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Coin* coin = Coin::create(layer->getWorld(), ve::Size(10, 10));
        coin->setPosition(player->getPosition());
        coin->prepare();
        layer->addChild(coin, 1000100, 6);
        coin->setCan_give_coin(true);
        // The coin could pay until this line, so an unchanged purse is due to the retirement
        // alone. The body itself must still exist, since begin() reads its fixtures.
        row.retire(coin);
        const int purse = Game::getCoins();
        begin(coin, player, kPlayerHead);
        EXPECT_EQ(Game::getCoins(), purse);

        // With a single hit point, any bullet that counted would kill, so an enemy still alive
        // shows the shot was left out.
        Enemy* enemy = enemyOn(tower[2], 1, ENEMY_TYPE_ORDINARY_1);
        Shot* shot = bullet(4, 14, enemy->getPosition());
        row.retire(shot);
        begin(shot, enemy, hits_test::kEnemyTorso);
        EXPECT_FALSE(enemy->killed);
        EXPECT_EQ(layer->getScore(), 0);
    }
    EXPECT_EQ(reports.coins_collected, 0);
}

} // namespace
