// The boss: its entrance (hearts report, red light, spin jump, landing dust
// and shake, the player called up), its flight one storey up after a hit
// that did not kill, and the lights and dust the moves leave behind.
#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>

#include "climb_fixture.h"
#include "engine/audio/AudioEngine.h"
#include "gameplay/LooseParts.h"

namespace climb_test {
namespace {

// The sounds heard since the last call (or the set-up).
std::vector<std::string> takeSoundsHeard() {
    // Copied before the record is cleared, so the caller gets the sounds and the next call starts
    // from an empty list.
    std::vector<std::string> heard = velvo_test::soundsHeard();
    velvo_test::forgetSounds();
    return heard;
}

class Boss : public ClimbTest {
protected:
    // A run whose boss waits hidden on flight kills + 1, with the player
    // standing on the first landing.
    Enemy* bossOf(int kills) {
        prepareRun(kills);
        startAndArrive();
        // Ordinary enemies take flights 1 to kills, so kills = 1 puts the boss on flight(2) and
        // kills = 2 on flight(3).
        Enemy* boss = flight(kills + 1)->enemy;
        // ASSERT macros return void and cannot stand in a function that returns a pointer. A
        // missing enemy is only recorded here, and each caller asserts the result before using it.
        EXPECT_TRUE(boss && Enemy::is_boss(boss->enemy_type));
        return boss;
    }

    // Brings the boss in and waits until it has landed (1.8 s).
    void bringIn(Stairs* f) {
        layer->move_enemy_to_finish_pos(f);
        // 150 frames are 2.5 s, which leaves room beyond the 108 frames (1.8 s) the entrance
        // takes.
        ASSERT_GE(framesUntil([&] { return f->reached; }, 150), 0) << "the boss never landed";
    }

    // The play area is wc() wide and centred on the layer, so its sides lie half of wc() from the
    // middle: W/2 + wc/2 on the right, W/2 - wc/2 on the left.
    float edge(bool right) { return W() * 0.5f + (right ? 0.5f : -0.5f) * wc(); }
};

// Steps through the entrance on one frame count: hearts at frame 30, light and jump at 60, light
// in place at 72, middle of the jump at 84, landing at 108. The frames() calls add up, so changing
// one shifts every later check.
TEST_F(Boss, EntranceAnnouncesSpinsInBehindARedLightAndLandsWithDustAndAShake) {
    for (int kills : {1, 2}) {  // boss on an unmirrored, then a mirrored flight
        SCOPED_TRACE(kills);
        // Assigned in place because the layer is given the address of this object. Without the
        // reset the second round would still hold the first round's hearts and shakes.
        reports = RecordingDelegate();
        Enemy* boss = bossOf(kills);
        ASSERT_NE(boss, nullptr);
        Stairs* f = boss->stairs;
        const bool right = f->mirrored;
        // Finish points lie on the floor while a figure's position is its centre, hence the half
        // height added here and taken off again for the feet.
        const float half = boss->getContentSize().height * 0.5f;
        const ve::Vec2 finish = onLayer(f, f->enemy_finish_pos) + ve::Vec2(0, half);
        // The drops are told from older parts by index: whatever lies from this count onwards
        // after the landing is new.
        const std::size_t parts = layer->loose_parts.size();
        // Kept now because a climb changes the player's stairs as soon as it starts, not when it
        // ends.
        Stairs* playerFrom = layer->player->stairs;

        layer->move_enemy_to_finish_pos(f);
        EXPECT_TRUE(boss->in_play);
        EXPECT_TRUE(boss->isVisible());
        frames(29);
        EXPECT_TRUE(reports.hearts.empty());
        EXPECT_FALSE(layer->boss_intro_shown);
        frames(1);
        ASSERT_EQ(reports.hearts.size(), 1u) << "hearts bar after 0.5 s";
        EXPECT_EQ(reports.hearts[0].hp, boss->hp);
        EXPECT_EQ(reports.hearts[0].type, boss->enemy_type);
        EXPECT_TRUE(layer->boss_intro_shown);
        EXPECT_TRUE(spritesShowing("teleport_light_0").empty());

        frames(30);  // 1 s: the light and the jump start
        std::vector<ve::Sprite*> lights = spritesShowing("teleport_light_0");
        ASSERT_EQ(lights.size(), 1u);
        ve::Sprite* light = lights[0];
        EXPECT_EQ(light->getColor(), ve::Color3B(255, 0, 0));
        // With the anchor on its right edge an unmirrored light covers x - width to x. On the
        // right side it starts at edge + width, just outside the play area, and slides to edge,
        // just inside. The negative scale on the left gives the same picture reversed.
        EXPECT_EQ(light->getAnchorPoint(), ve::Vec2(1, 0.5f));
        EXPECT_NEAR(light->getBoundingBox().size.height, 0.1f * hc(), 0.01f);
        EXPECT_EQ(light->getLocalZOrder(), layer->player->getLocalZOrder() - 1);
        EXPECT_EQ(light->getScaleX() < 0, !right) << "mirrored on the left side";
        const float width = light->getBoundingBox().size.width;
        EXPECT_NEAR(light->getPositionX(), edge(right) + (right ? width : -width), 1.0f);
        const float rise = light->getPositionY() - finish.y;
        EXPECT_GE(rise, 0.1f * hc() - 0.01f);
        EXPECT_LE(rise, 0.15f * hc() + 0.01f);
        // 0.7 of wc() from the middle is 0.2 of wc() beyond the side of the play area.
        EXPECT_NEAR(boss->getPositionX(), W() * 0.5f + (right ? 0.7f : -0.7f) * wc(), 6.0f) << "beside the play area";

        frames(12);
        EXPECT_NEAR(light->getPositionX(), edge(right), 0.01f);
        frames(12);  // mid-jump, spinning and high
        // Whole turns look upright, so the remainder after 360 degrees is what shows that the boss
        // is tilted in mid-spin.
        EXPECT_NE(std::fmod(boss->getRotation(), 360.0f), 0.0f);
        EXPECT_GT(boss->getPositionY(), finish.y + 0.5f * rise);
        EXPECT_TRUE(reports.shakes.empty());

        // 60 + 12 + 12 + 23 = 107 frames, one short of 1.8 s at 60 frames a second.
        frames(23);  // 1.8 s less one frame
        EXPECT_FALSE(f->reached);
        layer->pause();  // keep the world still so the drops keep their first velocities
        frames(1);
        layer->resume();
        EXPECT_TRUE(f->reached);
        EXPECT_TRUE(Near(boss->getPosition(), finish, 0.01f));
        EXPECT_EQ(boss->getRotation(), 0.0f);
        // Comparing the whole list also proves that there was a single shake, of strength 2.
        EXPECT_EQ(reports.shakes, std::vector<int>{2});
        EXPECT_TRUE(f->body->IsEnabled());

        const std::size_t drops = layer->loose_parts.size() - parts;
        EXPECT_GE(drops, 5u);
        EXPECT_LE(drops, 10u);
        const ve::Vec2 feet = boss->getPosition() - ve::Vec2(0, half);
        // Relies on new parts being added at the end of loose_parts; the older ones before this
        // index may be of other kinds.
        for (std::size_t i = parts; i < layer->loose_parts.size(); ++i) {
            auto* drop = dynamic_cast<BloodPart*>(layer->loose_parts[i].get());
            ASSERT_NE(drop, nullptr);
            EXPECT_EQ(drop->getFlight(), f);
            EXPECT_EQ(drop->getColor(), f->color);
            EXPECT_EQ(drop->getLocalZOrder(), 1000100);
            EXPECT_TRUE(Near(drop->getPosition(), feet, 0.01f));
            const float side = drop->getBoundingBox().size.width;
            EXPECT_GE(side, 0.01f * wc() - 0.01f);
            EXPECT_LE(side, 0.02f * wc() + 0.01f);
            const b2Vec2 v = drop->body->GetLinearVelocity();
            const float speed = v.Length();
            EXPECT_GE(speed, 0.05f * wc() - 1e-3f);
            EXPECT_LE(speed, 0.1f * wc() + 1e-3f);
            // The arguments are swapped on purpose: atan2(x, y) measures the angle from straight
            // up, so (0, 1) gives 0 degrees and (1, 0) gives 90. The drops may lean 20 degrees to
            // either side.
            EXPECT_LE(std::fabs(std::atan2(v.x, v.y)) * 180.0f / 3.14159265f, 20.0f + 1e-3f) << "thrown upwards";
        }

        EXPECT_EQ(layer->player->getNumberOfRunningActionsByTag(331), 1u) << "the player is called up";
        EXPECT_EQ(layer->player->stairs, layer->get_next_stairs(playerFrom));
        frames(200);
        EXPECT_TRUE(spritesShowing("teleport_light_0").empty()) << "the light removes itself";

        // Must stay last in the round: the boss, flight and light pointers above belong to the old
        // layer.
        freshLayer();
    }
}

TEST_F(Boss, WoundedBossFleesOneFlightUpAndTakesItOver) {
    Enemy* boss = bossOf(1);
    ASSERT_NE(boss, nullptr);
    Stairs* from = boss->stairs;
    bringIn(from);
    ASSERT_GE(framesUntil([&] { return !layer->moving; }, 120), 0);  // the player came up to face it
    Stairs* target = layer->get_next_stairs(from);

    // A hidden enemy already waiting on the flight above gives way.
    layer->kills_required = 10;
    // With kills = 1 the level has already created its one ordinary enemy and the boss, and
    // add_enemy would return null; raising kills_required makes room for another. The RefPtr keeps
    // that enemy readable after the layer has dropped it.
    ve::RefPtr<Enemy> waiting(layer->add_enemy(onLayer(target, target->enemy_spawn_pos), target->mirrored));
    ASSERT_NE(waiting, nullptr);
    waiting->setVisible(false);
    waiting->stairs = target;
    // The enemy is linked to its flight by hand in both directions, which is the state the boss
    // must find and replace.
    target->enemy = waiting.get();

    const float half = boss->getContentSize().height * 0.5f;
    const float scale = boss->getScaleX();
    const bool right = boss->shoot_from_right;
    const ve::Vec2 finish(onLayer(target, target->enemy_finish_pos).x,
                          onLayerFromWorld(target->get_player_finish_pos()).y + half);
    // One hop to each step's corner and a last one to the finish point, so two steps make three
    // hops.
    const int hops = int(target->steps.size()) + 1;

    velvo_test::forgetSounds();
    ASSERT_TRUE(layer->move_enemy_up(boss));
    // The first call has already moved boss->stairs to the target, so a second accepted call would
    // send the boss on to the flight above that.
    EXPECT_FALSE(layer->move_enemy_up(boss)) << "one flight at a time";
    EXPECT_TRUE(boss->moving_up);
    EXPECT_TRUE(target->enemy_arriving);
    EXPECT_EQ(boss->stairs, target);
    EXPECT_EQ(boss->getNumberOfRunningActionsByTag(331), 1u);

    // For a flight of two steps this is 18 + 9 * 3 = 45 frames, or 0.75 s.
    const int arrival = 18 + 9 * hops;  // 0.3 s to the foot, 0.15 s per hop
    frames(arrival - 1);
    EXPECT_TRUE(boss->moving_up);
    EXPECT_FALSE(target->reached);
    // Taking the sounds also empties the record, so the count after the next frame holds the
    // landing alone.
    EXPECT_EQ(takeSoundsHeard().size(), std::size_t(hops - 1)) << "a footstep per step";
    frames(1);
    EXPECT_EQ(takeSoundsHeard().size(), 1u) << "the landing";
    EXPECT_FALSE(boss->moving_up);
    EXPECT_TRUE(Near(boss->getPosition(), finish, 0.01f));
    // The flights zigzag, so the figure is flipped by the sign of its scale and its shooting side
    // changes with it.
    EXPECT_FLOAT_EQ(boss->getScaleX(), -scale);
    EXPECT_NE(boss->shoot_from_right, right);
    EXPECT_TRUE(target->reached);
    EXPECT_TRUE(target->body->IsEnabled());
    EXPECT_EQ(target->enemy, boss);
    EXPECT_TRUE(waiting->getMust_be_deleted());
    EXPECT_FALSE(boss->getMust_be_deleted());
    EXPECT_NE(from->enemy, boss) << "the flight it left keeps no claim on it";

    // The player follows and faces it again from the flight below.
    ASSERT_TRUE(layer->move_player_up(layer->player->stairs));
    ASSERT_GE(framesUntil([&] { return !layer->moving; }, 120), 0);
    EXPECT_EQ(layer->player->stairs, from);
    // The two face each other when the boss stands on the flight directly above the player's.
    EXPECT_EQ(layer->get_next_stairs(layer->player->stairs), boss->stairs);
}

TEST_F(Boss, ABulletThatDoesNotKillSendsTheBossUpAndThePlayerAfterIt) {
    Enemy* boss = bossOf(1);
    ASSERT_NE(boss, nullptr);
    Stairs* from = boss->stairs;
    bringIn(from);
    ASSERT_GE(framesUntil([&] { return !layer->moving; }, 120), 0);
    Stairs* target = layer->get_next_stairs(from);
    const int hp = boss->hp;

    // A real bullet of the player's gun, fired from beside the boss into its torso.
    const ve::Vec2 torso = boss->torso_sprite->convertToWorldSpaceAR(ve::Vec2());
    // The bullet starts 0.06 of wc() from the torso on the boss's shooting side and flies towards
    // its centre, so the hit does not depend on the player's aim.
    const float side = boss->shoot_from_right ? 1.0f : -1.0f;
    layer->shoot(layer->player.get(), torso + ve::Vec2(side * 0.06f * wc(), 0), torso);
    const int hit = framesUntil([&] { return boss->hp < hp; }, 30);
    ASSERT_GE(hit, 0) << "the bullet never struck";
    ASSERT_GT(boss->hp, 0) << "the boss must survive this hit";
    EXPECT_FALSE(boss->moving_up) << "knocked back first";

    frames(6);  // the 0.1 s knock-back
    EXPECT_TRUE(boss->moving_up);
    EXPECT_EQ(boss->stairs, target);
    // 6 + 17 = 23 frames since the hit, one short of 0.4 s (24 frames). The boss is therefore
    // already on its way when the player sets off.
    frames(17);
    EXPECT_FALSE(layer->moving) << "the player waits 0.4 s";
    frames(1);
    EXPECT_TRUE(layer->moving);
    EXPECT_EQ(layer->player->getNumberOfRunningActionsByTag(331), 1u);

    // Both moves must end before the positions are compared, since each figure's stairs already
    // change at its departure.
    ASSERT_GE(framesUntil([&] { return !layer->moving && !boss->moving_up; }, 200), 0);
    EXPECT_EQ(target->enemy, boss);
    EXPECT_EQ(layer->player->stairs, from);
    EXPECT_EQ(layer->get_next_stairs(layer->player->stairs), boss->stairs) << "face to face again";
    EXPECT_TRUE(layer->aiming);
}

TEST_F(Boss, FleeingIsRefusedAfterGameOverOrUnderTheTopFlight) {
    for (int refusal = 0; refusal < 2; ++refusal) {
        SCOPED_TRACE(refusal == 0 ? "game over" : "top flight");
        Enemy* boss = bossOf(1);
        ASSERT_NE(boss, nullptr);
        bringIn(boss->stairs);
        if (refusal == 0)
            layer->game_over = true;
        else
            boss->stairs = layer->get_last_stairs();
        // Read after the case is arranged, because the top-flight case rewrites the boss's stairs
        // without moving the figure.
        Stairs* standing = boss->stairs;
        const ve::Vec2 position = boss->getPosition();
        EXPECT_FALSE(layer->move_enemy_up(boss));
        EXPECT_FALSE(boss->moving_up);
        EXPECT_EQ(boss->stairs, standing);
        // Gives a wrongly started move time to show. The position is then compared exactly, as
        // nothing may have touched it.
        frames(5);
        EXPECT_EQ(boss->getPosition(), position);

        freshLayer();
    }
}

TEST_F(Boss, ExitLightShowsBesideTheFlightAboveThePlayer) {
    for (bool fromSecondLanding : {false, true}) {
        SCOPED_TRACE(fromSecondLanding);
        prepareRun(4);
        startAndArrive();
        // Moves the player's place by hand, without a climb. The flight above is then the next one
        // of the zigzag, so the two rounds cover both sides.
        if (fromSecondLanding) layer->player->stairs = flight(1);
        Stairs* above = layer->get_next_stairs(layer->player->stairs);
        const bool right = above->mirrored;
        velvo_test::forgetSounds();
        layer->show_new_level_doors();
        EXPECT_EQ(velvo_test::soundsHeard(), std::vector<std::string>{"voices/ev_door_open"});
        std::vector<ve::Sprite*> lights = spritesShowing("teleport_light_0");
        ASSERT_EQ(lights.size(), 1u);
        ve::Sprite* light = lights[0];
        const float height = light->getBoundingBox().size.height;
        const float width = light->getBoundingBox().size.width;
        EXPECT_NEAR(height, 0.1f * hc(), 0.01f);
        EXPECT_EQ(light->getScaleX() < 0, !right);
        EXPECT_EQ(light->getLocalZOrder(), layer->player->getLocalZOrder() - 1);
        EXPECT_NEAR(light->getPositionY(), onLayerFromWorld(above->get_player_finish_pos()).y + 0.51f * height, 0.01f);
        EXPECT_NEAR(light->getPositionX(), edge(right) + (right ? width : -width), 0.01f);

        frames(12);
        EXPECT_NEAR(light->getPositionX(), edge(right), 0.01f);
        // 12 frames of sliding in and 180 of waiting make 3.2 s; the 12 frames after that cover
        // the fade.
        frames(180);
        EXPECT_EQ(spritesShowing("teleport_light_0").size(), 1u) << "stays 3 s";
        EXPECT_EQ(light->getOpacity(), 255);
        frames(12);
        EXPECT_TRUE(spritesShowing("teleport_light_0").empty()) << "fades and removes itself";

        freshLayer();
    }
}

TEST_F(Boss, FootfallDustDriftsUpAndAwayAndVanishes) {
    prepareRun(4);
    Stairs* f = flight(1);
    const ve::Vec2 at(200, 300);
    // Taken once for all rounds, which works because each round waits until its own puffs are
    // gone.
    const std::size_t before = spritesShowing("circle_0_small").size();
    // Number, size and direction of the puffs vary within ranges, so the limits are tried on many
    // batches.
    for (int round = 0; round < 20; ++round) {
        layer->step_on_star_effect(at, f);
        std::vector<ve::Sprite*> puffs = spritesShowing("circle_0_small");
        const std::size_t made = puffs.size() - before;
        EXPECT_GE(made, 2u);
        EXPECT_LE(made, 3u);
        // The references keep the puffs alive after they leave the layer, so their parent and last
        // position can still be read. New sprites are expected behind the older ones in the list.
        std::vector<ve::RefPtr<ve::Sprite>> kept(puffs.begin() + before, puffs.end());
        std::vector<ve::Vec2> last(kept.size());
        for (const auto& puff : kept) {
            EXPECT_EQ(puff->getColor(), f->color);
            EXPECT_EQ(puff->getLocalZOrder(), 1000100);
            EXPECT_EQ(puff->getPosition(), at);
            const float width = puff->getBoundingBox().size.width;
            EXPECT_GE(width, 0.005f * wc() - 1e-3f);
            EXPECT_LE(width, 0.01f * wc() + 1e-3f);
        }
        for (int frame = 0; frame < 121; ++frame) {
            // Positions are noted before each frame and only while a puff is on the layer. The
            // last one can be a frame short of the full drift, which the 0.5 slack below allows
            // for.
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (kept[i]->getParent()) last[i] = kept[i]->getPosition();
            frames(1);
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i]->getParent(), nullptr) << "gone within 2 s";
            const ve::Vec2 drift = last[i] - at;
            // On a layer 450 wide the drift lies between 22.5 and 56.25.
            EXPECT_GE(drift.length(), 0.05f * W() - 0.5f);
            EXPECT_LE(drift.length(), 0.125f * W() + 1e-3f);
            EXPECT_LE(std::fabs(std::atan2(drift.x, drift.y)) * 180.0f / 3.14159265f, 70.0f + 1e-2f) << "upwards";
        }
    }
}

} // namespace
} // namespace climb_test
