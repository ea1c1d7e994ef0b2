// The continue after a death, the direction the sweep restarts in, and the
// dressing the host asks for when the gun or the outfit changes: aim line
// colour, flight colours and the outfit's companion.
#include <gtest/gtest.h>

#include "engine/render/Texture2D.h"
#include "app/SpaceDirector.h"
#include "engine/skeleton/SkeletonNode.h"
#include "loop_fixture.h"

namespace loop_test {
namespace {

// Drives a whole run to the player's death and through the continue, then checks what the layer
// rebuilds. Each test prepares a run, lets director frames play the movement, and reads the state
// directly from the layer, its player and its flights. Tests of the continue pass through
// dieOnTheLanding() first, because game_continue_watched() is called on a finished run. Dressing
// tests select an item in the shop and then call the matching refresh, which puts the selection on
// the player.
class Continue : public LoopTest {
protected:
    // Two turns that miss: the first return fire takes the armour, the
    // second kills. Then the death jump plays out.
    void dieOnTheLanding() {
        // Only the first turn may end without a game over: it is done once the layer stops firing
        // and the armour is gone. The second turn can end only with the game over report. An
        // ASSERT failing in here leaves this helper, not the calling test.
        for (int miss = 0; miss < 2; ++miss) {
            aimAtHead(20);
            ASSERT_TRUE(tap());
            const int limit = 300;
            const int waited = framesUntil(
                [&] { return host.gameovers > 0 || (miss == 0 && !layer->firing && !player()->armor); }, limit);
            ASSERT_GE(waited, 0) << "miss " << miss << " was never answered";
        }
        ASSERT_EQ(host.gameovers, 1);
        frames(150);
    }

    // The player's position is its centre, so half its height comes off to reach the feet: a
    // player 40 high at y 100 stands at y 80.
    ve::Vec2 feet() { return player()->getPosition() - ve::Vec2(0, player()->getContentSize().height / 2); }
    // The flight gives its landing point in world space; positions of the layer's children can be
    // compared with it only after this conversion.
    ve::Vec2 landingOf(Stairs* flight) { return layer->convertToNodeSpace(flight->get_player_finish_pos()); }

    // Lights have no type or tag to search by here, so they are recognised by their texture's
    // path. Child order is kept, which lets a caller take back() as the last light among the
    // children.
    std::vector<ve::Sprite*> lights() {
        std::vector<ve::Sprite*> found;
        for (ve::Node* child : layer->getChildren()) {
            auto* sprite = dynamic_cast<ve::Sprite*>(child);
            if (sprite && sprite->getTexture() &&
                sprite->getTexture()->getPath().find("teleport_light_0.png") != std::string::npos)
                found.push_back(sprite);
        }
        return found;
    }
};

TEST_F(Continue, BringsThePlayerBackOnItsFlightFacingTheSameEnemy) {
    prepareRun(SHOP_ITEM(1));
    startAndArrive();
    Stairs* home = player()->stairs;
    Enemy* killer = facing();
    ASSERT_NE(killer, nullptr);
    dieOnTheLanding();
    ASSERT_TRUE(layer->game_over);
    ve::RefPtr<Weapon> killersGun(killer->weapon);  // kept, so that a new gun cannot take its address
    // Lights may already be on the layer, so the test looks for exactly one more than this count.
    const int lightsBefore = int(lights().size());

    layer->game_continue_watched();
    EXPECT_NE(killer->weapon, killersGun.get()) << "the enemy's gun is refreshed";
    EXPECT_EQ(killersGun->getParent(), nullptr);
    EXPECT_FLOAT_EQ(killer->weapon->getRotation(), 90);
    EXPECT_EQ(player()->getRotation(), 0);
    EXPECT_TRUE(gun()->isVisible());
    EXPECT_EQ(layer->getNumberOfRunningActionsByTag(Gameplayb2d::kBackToGameActionTag), 1u);
    // It starts beside the play area, on the side its staircase faces.
    const float side = home->mirrored ? 0.7f : -0.7f;
    EXPECT_NEAR(player()->getPositionX(), layer->getContentSize().width / 2 + side * wc(), 0.01f);
    const std::vector<ve::Sprite*> shown = lights();
    ASSERT_EQ(int(shown.size()), lightsBefore + 1);
    EXPECT_EQ(shown.back()->getColor(), ve::Color3B(255, 0, 0));

    // While it flies back the run is still over: taps change nothing.
    frames(20);
    EXPECT_TRUE(tap());
    EXPECT_TRUE(layer->player_shots.empty());
    // Together with the 20 frames above this makes 49, the same count after which the companion
    // test below finds the run resumed.
    frames(29);

    // The landing is where the feet go, so half the height is added back to get the expected
    // centre; this is feet() in reverse.
    const ve::Vec2 finish = landingOf(home) + ve::Vec2(0, player()->getContentSize().height / 2);
    EXPECT_LT((player()->getPosition() - finish).length(), 0.01f);
    EXPECT_EQ(player()->stairs, home);
    EXPECT_EQ(facing(), killer) << "the same enemy waits on the next landing";
    EXPECT_FALSE(killer->getMust_be_deleted());
    EXPECT_TRUE(home->reached);
    EXPECT_EQ(player()->getRotation(), 0);
    EXPECT_TRUE(player()->aim_shown);
    // The flags of the interrupted turn must all be down and only aiming up, or the next tap would
    // meet a turn that is still half played.
    EXPECT_FALSE(layer->game_over);
    EXPECT_FALSE(layer->firing);
    EXPECT_FALSE(layer->moving);
    EXPECT_FALSE(layer->return_fire);
    EXPECT_FALSE(layer->enemy_firing);
    EXPECT_FALSE(layer->bring_next_enemy);
    EXPECT_FALSE(layer->shot_hit);
    EXPECT_TRUE(layer->aiming);

    // Play resumes: a tap fires again.
    EXPECT_TRUE(tap());
    frames(1);
    EXPECT_FALSE(layer->player_shots.empty());
}

TEST_F(Continue, SweepRestartsDownwardsAfterAContinueButKeepsItsDirectionOnArrival) {
    prepareRun(SHOP_ITEM(1));
    layer->gameplay_start();
    frames(3);
    ASSERT_TRUE(layer->moving);
    // Both halves force the sweep upwards at 50 degrees, so the different outcomes come from the
    // arrival and the continue, not from the starting state.
    layer->sweep_down = false;
    gun()->setRotation(50);
    ASSERT_GE(framesUntil([&] { return !layer->moving; }, 240), 0);
    EXPECT_FALSE(layer->sweep_down) << "an arrival keeps the sweep's direction";
    const float arrived = gun()->getRotation();
    frames(1);
    // With sweep_down false the rotation grows by one degree a frame, so a gun that arrived at 50
    // would read 51 here.
    EXPECT_NEAR(gun()->getRotation(), arrived + 1, 1e-4f) << "still rising";

    ASSERT_GE(framesUntil([&] { return enemyStands(); }, 240), 0);
    dieOnTheLanding();
    layer->sweep_down = false;
    gun()->setRotation(50);
    layer->game_continue_watched();
    ASSERT_GE(framesUntil([&] { return !layer->game_over; }, 120), 0);
    EXPECT_TRUE(layer->sweep_down);
    // Read on the frame that clears game_over; a smaller rotation one frame later proves the sweep
    // is running downwards.
    const float landed = gun()->getRotation();
    frames(1);
    EXPECT_LT(gun()->getRotation(), landed) << "the barrel lifts first";
}

// ---- dressing ------------------------------------------------------------------------------------

TEST_F(Continue, OutfitsWithACompanionBringItToThePlayersFeet) {
    struct Row {
        int outfit;
        float width;  // container widths
        const char* folder;
        const char* skeleton;
    };
    const Row rows[] = {{10036, 0.17f, "spine/bats/", "aura_bats"},
                        {10038, 0.06f, "spine/skulls/", "aura_skulls"},
                        {10039, 0.215f, "spine/force/", "auraForce"},
                        {10040, 0.14f, "spine/butterflyes/", "auraButterFlyes"}};
    // As the second launch stage leaves the cache.
    for (const Row& row : rows) SpaceDirector::preload_spine_json_data(row.folder, row.skeleton, true, true);
    prepareRun(SHOP_ITEM(1));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outfit);
        // Holding a reference keeps the replaced companion alive, so its parent can still be asked
        // for after the layer has let go of it.
        ve::RefPtr<ve::SkeletonNode> old = layer->companion;
        ShopManager::getInstance()->set_item_selected(SHOP_ITEM(row.outfit));
        layer->refresh_player_outfit();
        ve::SkeletonNode* companion = layer->companion.get();
        ASSERT_NE(companion, nullptr);
        if (old) {
            EXPECT_EQ(old->getParent(), nullptr) << "the old companion is gone";
        }
        EXPECT_EQ(companion->getParent(), layer);
        EXPECT_EQ(companion->getLocalZOrder(), player()->getLocalZOrder() + 1);
        EXPECT_NEAR(companion->getBoundingBox().size.width, row.width * wc(), 0.05f);
        EXPECT_LT((companion->getPosition() - feet()).length(), 0.01f);
        ASSERT_NE(SpaceDirector::get_spine_data_from_cache(row.skeleton), nullptr);
        // Compares pointers, so a companion that loaded its own copy of equal data would fail.
        EXPECT_EQ(companion->getSkeletonData(), SpaceDirector::get_spine_data_from_cache(row.skeleton))
            << "shares the cached skeleton";
        // Tracks 0 to 3 play bats_idle_1 to bats_idle_4 at the same time, and all four skeletons
        // use these names, not just the bats.
        for (int track = 0; track < 4; ++track)
            EXPECT_EQ(companion->getCurrentAnimation(track), "bats_idle_" + std::to_string(track + 1));
    }

    ve::RefPtr<ve::SkeletonNode> last = layer->companion;
    ShopManager::getInstance()->set_item_selected(SHOP_ITEM(10001));
    layer->refresh_player_outfit();
    EXPECT_EQ(layer->companion, nullptr) << "an outfit without a companion takes it away";
    EXPECT_EQ(last->getParent(), nullptr);
}

TEST_F(Continue, DressingRecoloursTheTowerAndTheAimLine) {
    prepareRun(SHOP_ITEM(1));
    struct Row {
        int outfit;
        ve::Color3B aim;
    };
    const Row rows[] = {{10043, {255, 0, 0}}, {10000, {255, 255, 255}}, {10012, {255, 255, 255}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outfit);
        ShopManager::getInstance()->set_item_selected(SHOP_ITEM(row.outfit));
        layer->refresh_player_outfit();
        EXPECT_EQ(player()->aim_line->getColor(), row.aim);
        const ve::Color3B base = Game::get_stairs_color_by_index(Game::getLevelIndex(), SHOP_ITEM(row.outfit));
        for (const auto& flight : layer->flights) {
            EXPECT_EQ(flight->color, base);
            // The shade follows the flight's height on screen: at y 400 of 800, p is 0.5 and the
            // gradient gets 50. Flights below or above the screen are clamped to 0 or 100.
            const float p = ve::clampf(layer->convertToWorldSpace(flight->getPosition()).y / gameplay_test::kScreenH, 0, 1);
            EXPECT_EQ(flight->floor_block->getColor(), Gameplayb2d::getGradientColor(base, ve::Color3B::black(), p * 100))
                << "shaded for its height at once";
        }

        // A new gun keeps the outfit's aim colour.
        ShopManager::getInstance()->set_item_selected(SHOP_ITEM(5));
        const Weapon* before = gun();
        layer->refresh_player_gun();
        EXPECT_NE(gun(), before);
        EXPECT_EQ(gun()->item, SHOP_ITEM(5));
        EXPECT_EQ(player()->aim_line->getColor(), row.aim);
        // Going back to the first gun makes selecting gun 5 a real change again in the next row.
        ShopManager::getInstance()->set_item_selected(SHOP_ITEM(1));
        layer->refresh_player_gun();
    }
}

TEST_F(Continue, CompanionsComeBackWithThePlayer) {
    struct Row {
        int outfit;
        bool travels;  // flies beside the player; otherwise waits at its feet on landing
    };
    const Row rows[] = {{10036, true}, {10039, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outfit);
        newLayer();
        ShopManager::getInstance()->set_item_selected(SHOP_ITEM(row.outfit));
        prepareRun(SHOP_ITEM(1));
        startAndArrive();
        Stairs* home = player()->stairs;
        dieOnTheLanding();
        // Taken before the continue and used after it, so the continue has to bring back this same
        // companion, not build another.
        ve::SkeletonNode* companion = layer->companion.get();
        ASSERT_NE(companion, nullptr);

        layer->game_continue_watched();
        const ve::Vec2 landing = landingOf(home);
        if (row.travels) {
            EXPECT_LT((companion->getPosition() - feet()).length(), 0.01f) << "it leaves from the player's feet";
            EXPECT_EQ(companion->getCurrentAnimation(5), "trawel");
            const ve::SkeletonBone* target = companion->findBone("target");
            ASSERT_NE(target, nullptr);
            // The bone's position is in the skeleton's own space, so it goes through world space
            // to the layer before it is compared with the landing.
            const ve::Vec2 aim = layer->convertToNodeSpace(companion->convertToWorldSpace(target->getWorldPosition()));
            EXPECT_LT((aim - landing).length(), 0.05f) << "towards the landing";
            frames(60);
            EXPECT_LT((companion->getPosition() - landing).length(), 0.01f) << "it stands there once it has travelled";
            EXPECT_EQ(companion->getCurrentAnimation(5), "");
        } else {
            const ve::Vec2 was = companion->getPosition();
            // The wait is checked close to its end: after 47 frames the companion has not moved at
            // all, and two frames later the player has landed and the companion is at its feet.
            frames(47);
            EXPECT_EQ(companion->getPosition(), was) << "it waits for the landing";
            frames(2);
            EXPECT_FALSE(layer->game_over);
            EXPECT_LT((companion->getPosition() - feet()).length(), 0.01f);
            EXPECT_EQ(companion->getCurrentAnimation(5), "");
            EXPECT_EQ(companion->getCurrentAnimation(0), "bats_idle_1");
        }
    }
}

} // namespace
} // namespace loop_test
