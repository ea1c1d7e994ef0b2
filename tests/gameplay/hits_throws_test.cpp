// What kills and hits throw: the bodies of coins, dropped guns and armour
// pieces, which way they fly, the coin's pull towards the player, the death
// jump, and the score labels floating off the overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/SpaceDirector.h"
#include "engine/skeleton/SkeletonNode.h"
#include "gameplay/DroppedArmor.h"
#include "gameplay/LooseParts.h"
#include "gameplay/WeaponDroped.h"
#include "hits_fixture.h"

namespace {

using hits_test::HitsTest;

using Throws = HitsTest;

// Each object gets its position and rotation before prepare(), and the checks follow without a
// frame having run, so the body must take over both at once. The size of 30 by 20 has unequal
// sides, which tells scaling by width from scaling by height.
TEST_F(Throws, EachThrownKindHasItsPictureSizeMaterialAndFilter) {
    struct Row {
        const char* what;
        ThrownObject* object;
        bool by_height;  // scaled so that its height (not width) is the size's
        // By Box2D's filter rule two fixtures touch only if each one's category is in the other's
        // mask. Coins are 0x0080 and accept 0x0011, the rest are 0x0040 and accept 0x0020, so
        // thrown things pass through one another.
        uint16_t category, mask;
        float friction, restitution, density, gravity, damping;
        bool may_sleep;
    };
    b2World* world = layer->getWorld();
    const ve::Size size(30, 20);
    const Row rows[] = {
        {"coin", Coin::create(world, size), false, 0x0080, 0x0011, 1.6f, 0.4f, 0.1f, 10.5f, 0.5f, false},
        {"helmet", DroppedArmor::create(world, size, ARMOR_TYPE_HEAD), true, 0x0040, 0x0020, 1.6f, 0.6f, 0.4f, 11.5f, 0, true},
        {"vest", DroppedArmor::create(world, size, ARMOR_TYPE_BODY), true, 0x0040, 0x0020, 1.6f, 0.6f, 0.4f, 11.5f, 0, true},
        {"gun", WeaponDroped::create(world, size, SHOP_ITEM(14)), true, 0x0040, 0x0020, 1.6f, 0.6f, 0.4f, 10.5f, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ThrownObject* object = row.object;
        object->setPosition(ve::Vec2(200, 300));
        object->setRotation(30);
        object->prepare();
        layer->addChild(object);
        // Worked out from content size and scale, because a bounding box would also grow with the
        // 30 degree turn.
        const ve::Size shown(object->getContentSize().width * object->getScaleX(),
                             object->getContentSize().height * object->getScaleY());
        if (row.by_height)
            EXPECT_NEAR(shown.height, size.height, 1e-3);
        else
            EXPECT_NEAR(shown.width, size.width, 1e-3);

        b2Body* body = object->body;
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), b2_dynamicBody);
        // The physics world has 32 points to the metre, so x = 200 means 6.25 m.
        EXPECT_NEAR(body->GetPosition().x * 32, 200, 1e-3);
        EXPECT_NEAR(body->GetPosition().y * 32, 300, 1e-3);
        EXPECT_FLOAT_EQ(body->GetGravityScale(), row.gravity);
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), row.damping);
        EXPECT_FLOAT_EQ(body->GetAngularDamping(), row.damping);
        EXPECT_EQ(body->IsSleepingAllowed(), row.may_sleep);
        // Sprite rotation runs clockwise in degrees and body angles counter-clockwise in radians,
        // so 30 becomes -0.5236. Box2D does not update a body's mass when a fixture's density is
        // set; that takes a call to ResetMassData.
        if (row.by_height) {
            // Outline bodies start turned as thrown, since the body drives the sprite.
            EXPECT_NEAR(body->GetAngle(), -30 * 0.017453292f, 1e-5);
            EXPECT_GT(body->GetMass(), 0) << "the outline's mass follows the new density";
        }
        // An outline may be made up of several convex fixtures, so each one is checked. The count
        // keeps the loop from passing on a body that has none.
        int fixtures = 0;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext(), ++fixtures) {
            EXPECT_EQ(f->GetFilterData().categoryBits, row.category);
            EXPECT_EQ(f->GetFilterData().maskBits, row.mask);
            EXPECT_FLOAT_EQ(f->GetFriction(), row.friction);
            EXPECT_FLOAT_EQ(f->GetRestitution(), row.restitution);
            EXPECT_FLOAT_EQ(f->GetDensity(), row.density);
            // The number kept as user data has no type, so whoever reads it must cast back to the
            // type that went in. The inner cast picks the SPPhysicsSprite base, whose address may
            // differ from that of the ThrownObject.
            EXPECT_EQ(f->GetUserData().pointer, reinterpret_cast<uintptr_t>(static_cast<SPPhysicsSprite*>(object)));
        }
        EXPECT_GE(fixtures, 1);
    }
}

// The coin starts at the enemy's gun grip and flies right from an unmirrored enemy, left from a
// mirrored one. It can be collected from the start, but the pull towards the player is a separate
// state that begins later.
TEST_F(Throws, ACoinFliesUpAwayFromTheEnemysSideAndIsPulledLater) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored enemy" : "enemy facing right");
        Enemy* enemy = enemyOn(tower[2], 1, ENEMY_TYPE_ORDINARY_1);
        enemy->shoot_from_right = mirrored;
        const std::size_t before = layer->coins.size();
        layer->drop_coins_from_enemy(enemy, tower[2]);
        ASSERT_EQ(layer->coins.size(), before + 1);
        Coin* coin = layer->coins.back().get();
        EXPECT_EQ(coin->getParent(), layer);
        EXPECT_EQ(coin->getTag(), 6);
        EXPECT_EQ(coin->getLocalZOrder(), 1000100);
        EXPECT_EQ(coin->getFlight(), tower[2]);
        EXPECT_TRUE(coin->getCan_give_coin());
        EXPECT_FALSE(coin->getCan_fly_to_player());
        EXPECT_NEAR(coin->getBoundingBox().size.width, 0.04f * wc(), 1e-3);
        const ve::Vec2 grip = layer->convertToNodeSpace(enemy->getGunGripWorldPosition());
        EXPECT_NEAR(coin->getPositionX(), grip.x, 1e-3);
        EXPECT_NEAR(coin->getPositionY(), grip.y, 1e-3);
        const b2Vec2 v = coin->body->GetLinearVelocity();
        EXPECT_GT(v.y, 0);
        EXPECT_EQ(v.x < 0, mirrored);
        EXPECT_LE(std::fabs(v.x), 0.04f * wc());
        EXPECT_LE(v.y, 0.07f * wc());
    }
    Coin* last = layer->coins.back().get();
    // 47 frames are 0.78 s and 61 are 1.02 s, so the pull has to begin between the two checks.
    // body_follows_sprite goes with it: until then the body moves the sprite, afterwards the
    // sprite leads.
    frames(47);  // 0.78 s
    EXPECT_FALSE(last->getCan_fly_to_player());
    frames(14);  // past 1 s
    EXPECT_TRUE(last->getCan_fly_to_player());
    EXPECT_TRUE(last->body_follows_sprite);
}

// The run ends after the throw but before the pull is due, so a pull already pending must be held
// back too. 70 frames are 1.17 s, past the moment it would have begun. The loop takes whatever
// coins remain, so it does not matter whether the collected one has been removed.
TEST_F(Throws, ACoinThrownAsTheRunEndsIsNeverPulled) {
    Enemy* enemy = enemyOn(tower[2], 1, ENEMY_TYPE_ORDINARY_1);
    layer->drop_coins_from_enemy(enemy, tower[2]);
    layer->drop_coins_from_enemy(enemy, tower[2]);
    layer->coins[1]->setMust_be_deleted(true);  // collected meanwhile
    layer->game_over = true;
    frames(70);
    for (const auto& coin : layer->coins) {
        EXPECT_FALSE(coin->getCan_fly_to_player());
        EXPECT_FALSE(coin->body_follows_sprite);
    }
}

TEST_F(Throws, AFallingGunLeavesTheHandTurnedLikeItAndFliesToTheFiguresSide) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "facing right");
        Enemy* enemy = enemyOn(tower[2], 1, ENEMY_TYPE_ORDINARY_1);
        enemy->shoot_from_right = mirrored;
        enemy->weapon->setRotation(70);
        const int before = childrenOf<WeaponDroped>();
        layer->drop_weapon(enemy, tower[2]);
        ASSERT_EQ(childrenOf<WeaponDroped>(), before + 1);
        WeaponDroped* gun = nullptr;
        for (ve::Node* child : layer->getChildren())
            if (auto* g = dynamic_cast<WeaponDroped*>(child)) gun = g;  // the newest is added last
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->getGun(), enemy->weapon->item);
        EXPECT_EQ(gun->getFlight(), tower[2]);
        // A sprite turns about its anchor, so with another anchor the gun would jump as it leaves
        // the hand. Mirroring reverses the angle: 360 - 70 = 290.
        EXPECT_EQ(gun->getAnchorPoint(), enemy->weapon->getAnchorPoint());
        EXPECT_FLOAT_EQ(gun->getRotation(), mirrored ? 290 : 70);
        EXPECT_FALSE(enemy->weapon->isVisible());
        EXPECT_EQ(gun->body->GetLinearVelocity().x < 0, mirrored);
    }
}

TEST_F(Throws, ArmourPiecesFlyApartWithTheArmourSound) {
    forget();
    ASSERT_NE(player->head_armor_sprite, nullptr);
    ASSERT_NE(player->torso_armor_sprite, nullptr);
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "facing right");
        player->shoot_from_right = mirrored;
        forget();
        // Pieces from the first round may still be on the layer, so those present beforehand are
        // noted and skipped, which leaves the new ones to be counted.
        std::vector<DroppedArmor*> before;
        for (ve::Node* child : layer->getChildren())
            if (auto* piece = dynamic_cast<DroppedArmor*>(child)) before.push_back(piece);
        layer->drop_armor(player, tower[0]);
        EXPECT_EQ(heard(), std::vector<std::string>{"ev_armor_hit"});
        int pieces = 0;
        for (ve::Node* child : layer->getChildren()) {
            auto* piece = dynamic_cast<DroppedArmor*>(child);
            if (!piece || std::find(before.begin(), before.end(), piece) != before.end()) continue;
            ++pieces;
            EXPECT_EQ(piece->getFlight(), tower[0]);
            EXPECT_EQ(piece->getLocalZOrder(), 1000100);
            const ve::Sprite* worn =
                piece->getKind() == ARMOR_TYPE_HEAD ? player->head_armor_sprite : player->torso_armor_sprite;
            EXPECT_NEAR(piece->getBoundingBox().size.height, worn->getBoundingBox().size.height, 0.5f);
            // Unmirrored, the helmet flies right and the vest left.
            const bool right = piece->body->GetLinearVelocity().x > 0;
            // The inequality swaps the sides when mirrored: for the helmet true != true gives
            // left, for the vest false != true gives right.
            EXPECT_EQ(right, (piece->getKind() == ARMOR_TYPE_HEAD) != mirrored);
        }
        EXPECT_EQ(pieces, 2);
    }
}

// The figure ends dx times Wc and dy times Hc from where it stood: a head shot throws it 0.5 Wc
// sideways and 0.4 Hc down, a body shot 0.15 Wc sideways and a full Hc down. kill_object frees the
// flight at once, long before the jump ends.
TEST_F(Throws, TheDeathJumpGoesAwayFromTheFiguresSideAndEndsTheFigure) {
    struct Row {
        bool head, mirrored;
        float dx, dy;          // of Wc, Hc
        float lands_after_max;  // seconds
        int blood_min, blood_max;
    };
    const Row rows[] = {{true, false, -0.5f, -0.4f, 0.8f, 20, 25},
                        {true, true, 0.5f, -0.4f, 0.8f, 20, 25},
                        {false, false, -0.15f, -1.0f, 1.7f, 7, 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.head ? "head" : "body") + (row.mirrored ? " mirrored" : ""));
        Enemy* enemy = enemyOn(tower[2], 1, ENEMY_TYPE_ORDINARY_1);
        enemy->shoot_from_right = row.mirrored;
        const ve::Vec2 start = enemy->getPosition();
        const std::size_t drops = layer->loose_parts.size();
        layer->kill_object(enemy, row.head);
        const int blood = int(layer->loose_parts.size() - drops);
        EXPECT_GE(blood, row.blood_min);
        EXPECT_LE(blood, row.blood_max);
        EXPECT_EQ(tower[2]->enemy, nullptr);

        int frame = 0;
        // The cap of 200 frames, 3.3 s, ends the loop if the figure is never marked; the time
        // check below then fails.
        while (!enemy->getMust_be_deleted() && frame < 200) {
            frames(1);
            ++frame;
        }
        // The slack of 0.02 s is a little more than one frame of 1/60 s. A head-shot jump must
        // take 0.78 to 0.82 s, a body-shot jump 1.18 to 1.72 s.
        EXPECT_LE(frame * gameplay_test::kFrame, row.lands_after_max + 0.02f);
        EXPECT_GE(frame * gameplay_test::kFrame, row.head ? 0.78f : 1.18f);
        EXPECT_NEAR(enemy->getPositionX() - start.x, row.dx * wc(), 1.0f);
        EXPECT_NEAR(enemy->getPositionY() - start.y, row.dy * hc(), 1.0f);
        // It keeps spinning, clockwise when it falls to the right.
        const float turned = enemy->getRotation();
        frames(6);
        EXPECT_EQ(enemy->getRotation() > turned, row.dx > 0);
    }
}

TEST_F(Throws, ThePlayersCompanionFliesOffWhenThePlayerIsShot) {
    struct Row {
        int outfit;
        // Whether track 0 still plays once the death animation has started on track 5; outfit
        // 10038 is the one row where it is cleared.
        bool idles_kept;
    };
    const Row rows[] = {{10036, true}, {10038, false}, {10039, true}, {10040, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outfit);
        ShopManager::getInstance()->set_item_selected(SHOP_ITEM(row.outfit));
        layer->refresh_player_outfit();
        ve::SkeletonNode* companion = layer->companion.get();
        ASSERT_NE(companion, nullptr);
        ASSERT_FALSE(companion->getCurrentAnimation(0).empty());
        // The previous row ended the run, so the flag is cleared first. Armour is off so that one
        // bullet is enough to end the run again.
        layer->game_over = false;
        player->disable_armor();
        begin(bullet(3), player, hits_test::kPlayerTorso);
        ASSERT_TRUE(layer->game_over);
        EXPECT_EQ(companion->getCurrentAnimation(5), "trawel_death");
        EXPECT_EQ(!companion->getCurrentAnimation(0).empty(), row.idles_kept);
        // It heads for the middle of the screen at the player's height.
        const ve::SkeletonBone* target = companion->findBone("target");
        ASSERT_NE(target, nullptr);
        // The bone's position is relative to its skeleton and not to the scene, so it goes through
        // the companion to the scene and from there into the layer, where the player's position is
        // given.
        const ve::Vec2 aim = layer->convertToNodeSpace(companion->convertToWorldSpace(target->getWorldPosition()));
        EXPECT_NEAR(aim.x, layer->getContentSize().width / 2, 0.5f);
        EXPECT_NEAR(aim.y, player->getPositionY(), 0.5f);
    }
}

TEST_F(Throws, ScoreLabelsStackDownwardsAndFloatAwayWithinTwoSeconds) {
    for (int i = 0; i < 3; ++i) layer->add_info_label(i + 1, false);
    ASSERT_EQ(layer->score_labels.size(), 3u);
    const float header = 0.965f * overlay->getContentSize().height;
    const float w = layer->getContentSize().width;
    // The left edge of the text, 5% of the layer's width inside a centred column Wc wide: with a
    // layer of 400 and a Wc of 300 that is 200 - 150 + 20 = 70.
    const float x = w / 2 - wc() / 2 + 0.05f * w;
    for (int i = 0; i < 3; ++i) {
        const ve::Label* label = layer->score_labels[i].get();
        EXPECT_EQ(label->getParent(), overlay);
        EXPECT_EQ(label->getLocalZOrder(), 9999);
        EXPECT_EQ(label->getAnchorPoint(), ve::Vec2(0, 0.5f));
        EXPECT_NEAR(label->getPositionX(), x, 1e-3);
        // Each label sits 0.025 Hc below the one before: with an Hc of 600 they stand 60, 75 and
        // 90 under the header line.
        EXPECT_NEAR(label->getPositionY(), header - 0.1f * hc() - 0.025f * hc() * i, 1e-3);
    }
    frames(30);
    EXPECT_EQ(layer->score_labels.size(), 3u) << "still floating at half a second";
    // 120 frames in all, or 2 s. The labels have to leave both the score_labels list and the
    // overlay, since either one could keep them.
    frames(90);
    EXPECT_TRUE(layer->score_labels.empty());
    for (ve::Node* child : overlay->getChildren()) EXPECT_EQ(dynamic_cast<ve::Label*>(child), nullptr);

    // With nowhere to show them, hits still score but float nothing.
    layer->overlay = nullptr;
    // Both calls must cope with a null overlay: they return without creating a label, so
    // headshot_label stays null.
    layer->add_info_label(5, true);
    layer->add_headshot_label("HEADSHOT");
    EXPECT_TRUE(layer->score_labels.empty());
    EXPECT_EQ(layer->headshot_label, nullptr);
}

} // namespace

namespace {

using Blood = HitsTest;

// The enemy stands on tower[1] while the flight passed in is tower[2] with its own mirrored flag,
// so the direction has to come from the flight and not from the figure. A head hit gives more and
// larger drops than a body hit, for ordinary enemies and bosses alike.
TEST_F(Blood, DropsAreCountedSizedColouredAndThrownAwayFromTheFlightsSteps) {
    struct Case {
        ENEMY_TYPE type;
        bool head, mirrored;
        int fewest, most;      // drops
        float smallest, largest;  // side, of Wc
    };
    const Case cases[] = {
        {ENEMY_TYPE(1), false, false, 7, 10, 0.008f, 0.0125f},
        {ENEMY_TYPE(1), true, true, 20, 25, 0.01f, 0.015f},
        {ENEMY_TYPE(20003), false, true, 7, 10, 0.008f, 0.0125f},
        {ENEMY_TYPE(20003), true, false, 20, 25, 0.01f, 0.015f},
    };
    const ve::Vec2 at(200, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << (c.head ? " head" : " body")
                                          << (c.mirrored ? " mirrored" : ""));
        Enemy* enemy = enemyOn(tower[1], 5, c.type);
        const ve::Color3B colour =
            Enemy::is_boss(c.type) ? Game::get_boss_blood_color(c.type) : enemy->torso_sprite->getColor();
        Stairs* flight = tower[2];
        flight->mirrored = c.mirrored;
        const size_t before = layer->loose_parts.size();
        layer->blood_on_stairs_explode_effect(at, flight, c.head, enemy);

        const int drops = int(layer->loose_parts.size() - before);
        EXPECT_GE(drops, c.fewest);
        EXPECT_LE(drops, c.most);
        for (size_t i = before; i < layer->loose_parts.size(); ++i) {
            auto* drop = dynamic_cast<BloodPart*>(layer->loose_parts[i].get());
            ASSERT_NE(drop, nullptr);
            EXPECT_EQ(drop->getParent(), layer);
            EXPECT_EQ(drop->getLocalZOrder(), 1000100);
            EXPECT_EQ(drop->getPosition(), at);
            EXPECT_EQ(drop->getColor(), colour);
            EXPECT_EQ(drop->getFlight(), flight);
            const float side = drop->getBoundingBox().size.width / wc();
            EXPECT_GE(side, c.smallest * 0.999f);
            EXPECT_LE(side, c.largest * 1.001f);
            // Up and away from the steps: to the left off a mirrored flight.
            const b2Vec2 v = drop->body->GetLinearVelocity();
            // The speed lies between 0.08 and 0.10 Wc whatever the direction, with 0.0001 added
            // for rounding. A drop may also go straight up, so the checks below accept a sideways
            // speed of zero on either kind of flight.
            EXPECT_NEAR(v.Length() / wc(), 0.09f, 0.0101f);
            if (c.mirrored)
                EXPECT_LE(v.x, 1e-4f);
            else
                EXPECT_GE(v.x, -1e-4f);
        }
        flight->mirrored = false;
    }
}

TEST_F(Blood, LauncherBulletsExplodeAtTheirSizeMirroredOnlyWhereTheyMayBe) {
    // The explosion's width in its setup pose at scale 1.
    ve::RefPtr<ve::SkeletonNode> reference(
        SpaceDirector::get_spine_skeleton_animation("spine/explosion/", "explosion", true, true));
    ASSERT_NE(reference.get(), nullptr);
    // With the tracks cleared, update(0) has no animation that could move the bones before the box
    // is measured. Every width below is a multiple of this one.
    reference->clearTracks();
    reference->update(0);
    const float setupWidth = reference->getBoundingBox().size.width;
    ASSERT_GT(setupWidth, 0);
    forget();
    struct Case {
        int gun;
        bool from_right;
        float narrowest, widest;  // of Wc
        // When false, only a shot from the right may mirror the blast. When true, the side is left
        // open and the test checks no sign for a shot from the left.
        bool may_mirror;
        const char* sound;
    };
    const Case cases[] = {
        {64, false, 0.3f, 0.4f, false, "ev_expl_cannon"},   {64, true, 0.3f, 0.4f, false, "ev_expl_cannon"},
        {67, false, 0.25f, 0.4f, true, "ev_expl_hk69"},     {69, false, 0.185f, 0.25f, false, "ev_expl_mk2"},
        {72, false, 0.15f, 0.2f, true, "ev_expl_grenade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gun " << c.gun << (c.from_right ? " from the right" : ""));
        // Width and side may differ from blast to blast, so each case runs eight times. A
        // mirroring with even odds would escape all eight only once in 256.
        for (int round = 0; round < 8; ++round) {
            Shot* shot = bullet(4, c.gun);
            shot->setShoot_from_right(c.from_right);
            forget();
            // The blast is recognised as the child that was not there before. Each newcomer
            // overwrites the pointer, so one of another type coming last would leave it null and
            // fail the assertion.
            std::vector<ve::Node*> before(layer->getChildren().begin(), layer->getChildren().end());
            layer->shot_explode_effect(ve::Vec2(150, 250), false, ve::Color3B::white(), shot);
            ve::SkeletonNode* blast = nullptr;
            for (ve::Node* child : layer->getChildren())
                if (std::find(before.begin(), before.end(), child) == before.end())
                    blast = dynamic_cast<ve::SkeletonNode*>(child);
            ASSERT_NE(blast, nullptr);
            EXPECT_EQ(blast->getLocalZOrder(), 1000100);
            EXPECT_EQ(blast->getPosition(), ve::Vec2(150, 250));
            // A mirrored blast has a negative x scale, hence fabs. With a setup width of 200 and a
            // Wc of 300, a scale of 0.5 gives 100 / 300 = 0.33.
            const float width = std::fabs(blast->getScaleX()) * setupWidth / wc();
            EXPECT_GE(width, c.narrowest * 0.999f);
            EXPECT_LE(width, c.widest * 1.001f);
            EXPECT_EQ(heard(), std::vector<std::string>{c.sound});
            if (c.from_right) {
                EXPECT_LT(blast->getScaleX(), 0) << "a shot from the right explodes mirrored";
            } else if (!c.may_mirror) {
                EXPECT_GT(blast->getScaleX(), 0) << "never mirrored at random";
            }
            blast->removeFromParent();
            shot->removeFromParent();
        }
    }
}

TEST_F(Blood, BulletSplashesGrowWiderOnTheHead) {
    Shot* shot = bullet(4, 14);
    for (bool head : {false, true}) {
        layer->shot_explode_effect(ve::Vec2(150, 250), head, ve::Color3B(10, 20, 30), shot);
        ve::Sprite* splash = nullptr;
        for (ve::Node* child : layer->getChildren())
            if (auto* s = dynamic_cast<ve::Sprite*>(child); s && child->getLocalZOrder() == 1000100 &&
                                                           s->getColor() == ve::Color3B(10, 20, 30) &&
                                                           s->getNumberOfRunningActions() > 0)
                splash = s;
        ASSERT_NE(splash, nullptr);
        // The splash leaves its parent when its action ends, and the parent may hold the last
        // reference. Keeping one here lets getParent() be read afterwards without touching a freed
        // object.
        ve::RefPtr<ve::Sprite> held(splash);
        EXPECT_NEAR(splash->getBoundingBox().size.width / wc(), 0.02f, 1e-4f);
        for (int i = 0; i < 20; ++i) director()->step(hits_test::kFrame);  // 0.33 s of 0.35
        EXPECT_NEAR(splash->getBoundingBox().size.width / wc(), head ? 0.3f : 0.15f, 0.01f);
        // 23 frames in all make 0.38 s, just past the 0.35 s the splash lasts.
        for (int i = 0; i < 3; ++i) director()->step(hits_test::kFrame);
        EXPECT_EQ(splash->getParent(), nullptr) << "the splash removes itself";
    }
}

} // namespace
