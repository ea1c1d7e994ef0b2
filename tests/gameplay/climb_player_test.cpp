// The player: how a run creates it, its climb from flight to flight (timing,
// path, what arrival changes), when a climb is refused, and the close of a
// won level.
#include <algorithm>
#include <cmath>
#include <utility>

#include "climb_fixture.h"
#include "core/Game.h"
#include "progression/Missions.h"

namespace climb_test {
namespace {

class PlayerClimb : public ClimbTest {};

TEST_F(PlayerClimb, RunStartsWithAnArmouredPlayerOnTheFloorOfTheFirstFlight) {
    prepareRun(4);
    Player* p = layer->player.get();
    ASSERT_NE(p, nullptr);
    Stairs* first = flight(0);
    EXPECT_EQ(p->getParent(), layer);
    EXPECT_EQ(p->getTag(), 1);
    EXPECT_EQ(p->getLocalZOrder(), 1000010);
    EXPECT_FLOAT_EQ(p->getContentSize().width, 0.08f * wc());
    EXPECT_FLOAT_EQ(p->getContentSize().height, 0.06f * hc());
    // A flight's position is its centre, so half its height below that is the floor the player
    // stands on.
    const float floor = first->getPositionY() - first->getContentSize().height * 0.5f;
    EXPECT_TRUE(Near(p->getPosition(), ve::Vec2(W() * 0.5f, floor + p->getContentSize().height * 0.5f), 0.01f));
    EXPECT_EQ(p->stairs, first);
    EXPECT_EQ(p->delegate, static_cast<ObjectDelegate*>(layer));
    EXPECT_TRUE(p->shoot_from_right);
    EXPECT_LT(p->getScaleX(), 0) << "the player starts mirrored";
    EXPECT_TRUE(p->armor);
    EXPECT_NE(p->head_armor_sprite, nullptr);
    EXPECT_NE(p->body, nullptr);
}

TEST_F(PlayerClimb, JumpsFromCornerToCornerAndLandsOnTheFinishPoint) {
    // This gun climbs at the normal pace, on which the 18 and 9 frame timings below depend;
    // heavier guns take longer.
    ShopManager::getInstance()->set_item_selected(SHOP_ITEM(4));
    prepareRun(4);
    Player* p = layer->player.get();
    Stairs* target = flight(0);
    const float half = p->getContentSize().height * 0.5f;

    // Where the player must be and when: the foot of the staircase after
    // 0.3 s (18 frames), then each corner from the bottom step up and the
    // finish point 0.15 s (9 frames) apart.
    std::vector<std::pair<int, ve::Vec2>> waypoints;
    // Running frame count of the climb. With two steps the waypoints fall on frames 18, 27, 36 and
    // 45.
    int at = 18;
    waypoints.push_back({at, onLayerFromWorld(target->get_player_start_pos()) + ve::Vec2(0, half)});
    // Steps are stored from the top down, so the climb reads them in reverse.
    for (auto step = target->steps.rbegin(); step != target->steps.rend(); ++step)
        waypoints.push_back({at += 9, onLayer(target, step->corner) + ve::Vec2(0, half)});
    const ve::Vec2 finish = onLayerFromWorld(target->get_player_finish_pos()) + ve::Vec2(0, half);
    waypoints.push_back({at += 9, finish});

    // A null start means that the player has no flight behind it, so the climb goes to flight(0)
    // itself.
    ASSERT_TRUE(layer->move_player_up(nullptr));
    // Entry 0 is the position before the first frame, so trace[n] is where the player stands after
    // n frames.
    std::vector<ve::Vec2> trace{p->getPosition()};
    for (int frame = 1; frame <= at; ++frame) {
        // Checked before each frame, the last one included, so a climb that ends early fails here
        // and one that ends late fails after the loop.
        EXPECT_TRUE(layer->moving) << "frame " << frame;
        frames(1);
        trace.push_back(p->getPosition());
    }
    EXPECT_FALSE(layer->moving) << "the climb ends on the last hop";
    for (const auto& [frame, point] : waypoints) EXPECT_TRUE(Near(trace[frame], point)) << "frame " << frame;

    // Each hop rises 0.65 player heights above the straight line.
    const float rise = 0.65f * p->getContentSize().height;
    // Starts at 1 because the way to the foot of the staircase, which ends at waypoint 0, is not a
    // hop.
    for (std::size_t k = 1; k < waypoints.size(); ++k) {
        const int from = waypoints[k - 1].first, to = waypoints[k].first;
        float highest = -1e9f;
        for (int f = from; f <= to; ++f) highest = std::max(highest, trace[f].y);
        // The arc rises from a line between two corners of different height. The lower limit is
        // therefore taken from the middle of that line and the upper one from its higher end.
        const float middle = 0.5f * (waypoints[k - 1].second.y + waypoints[k].second.y);
        EXPECT_GT(highest, middle + 0.9f * rise) << "hop " << k;
        EXPECT_LT(highest, std::max(waypoints[k - 1].second.y, waypoints[k].second.y) + rise + 0.5f) << "hop " << k;
    }
    EXPECT_TRUE(Near(p->getPosition(), finish, 0.01f));
}

TEST_F(PlayerClimb, HeavyGunsClimbMoreSlowly) {
    // Two steps: the approach d, three hops of d / 2.
    struct Case {
        int gun;
        float d;
    };
    for (const Case c : {Case{6, 0.35f}, Case{15, 0.325f}, Case{4, 0.3f}, Case{1, 0.3f}}) {
        SCOPED_TRACE(c.gun);
        ShopManager::getInstance()->set_item_selected(SHOP_ITEM(c.gun));
        prepareRun(4);
        // The formula below counts three hops, which is right for two steps only.
        ASSERT_EQ(flight(0)->steps.size(), 2u);
        ASSERT_EQ(layer->player->get_gun(), SHOP_ITEM(c.gun));
        ASSERT_TRUE(layer->move_player_up(nullptr));
        // The total is 2.5 * d seconds, rounded up to whole frames: 0.35 gives 52.5 and so 53
        // frames, 0.325 gives 48.75 and so 49, 0.3 gives 45. The small amount taken off keeps a
        // rounding error from turning 45 into 46.
        const int expected = static_cast<int>(std::ceil((c.d + 3 * c.d * 0.5f) * 60 - 1e-3f));
        EXPECT_EQ(framesUntil([&] { return !layer->moving; }, 200), expected);

        freshLayer();
    }
}

TEST_F(PlayerClimb, ArrivalTurnsThePlayerRestartsAimingAndWakesTheFlightAbove) {
    prepareRun(4);
    startAndArrive();
    Player* p = layer->player.get();
    // Scale and side are kept from before the climb, because arrival must turn both around.
    const float scale = p->getScaleX();
    const bool right = p->shoot_from_right;
    // Firing, aiming and the aim mark are set to the opposite of what arrival must leave, so the
    // checks at the end cannot pass by leftover values.
    layer->firing = true;  // as after the shot that made the kill
    layer->aiming = false;
    p->aim_shown = false;
    ASSERT_FALSE(solid(flight(2)));

    ASSERT_TRUE(layer->move_player_up(p->stairs));
    // The player belongs to the new flight from departure on; reached follows at the landing.
    EXPECT_EQ(p->stairs, flight(1));
    EXPECT_TRUE(layer->moving);
    frames(10);
    EXPECT_FALSE(flight(1)->reached) << "reached only on arrival";
    EXPECT_FALSE(solid(flight(2))) << "the next flight stays open to shots during the climb";
    EXPECT_FALSE(layer->aiming);

    ASSERT_GE(framesUntil([&] { return !layer->moving; }, 120), 0);
    EXPECT_TRUE(flight(1)->reached);
    EXPECT_TRUE(solid(flight(2)));
    // Arrival wakes just the flight directly above, not the one after it.
    EXPECT_FALSE(solid(flight(3)));
    EXPECT_TRUE(layer->aiming);
    EXPECT_FALSE(layer->firing);
    EXPECT_TRUE(p->aim_shown);
    EXPECT_FLOAT_EQ(p->getScaleX(), -scale) << "faces the other way on the zigzag";
    EXPECT_NE(p->shoot_from_right, right);
    EXPECT_TRUE(Near(p->getPosition(), onLayerFromWorld(flight(1)->get_player_finish_pos()) +
                                            ve::Vec2(0, p->getContentSize().height * 0.5f), 0.01f));
}

TEST_F(PlayerClimb, RefusedClimbsChangeNothing) {
    struct Case {
        const char* why;
        std::function<void()> arrange;
    };
    // Each case arranges its own reason for a refusal after the same normal start, so one
    // condition at a time is tested.
    const Case cases[] = {
        {"a climb is running", [this] { ASSERT_TRUE(layer->move_player_up(nullptr)); }},
        {"the run is over", [this] { layer->game_over = true; }},
        {"no flight is above", [this] { layer->player->stairs = layer->get_last_stairs(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        prepareRun(4);
        startAndArrive();
        c.arrange();
        // Lets the climb of the first case get under way, so that the refusal comes in the middle
        // of it.
        frames(3);
        Player* p = layer->player.get();
        const ve::Vec2 position = p->getPosition();
        Stairs* standing = p->stairs;
        // These values are taken after the case is arranged; the first case is already moving and
        // must go on moving.
        const bool moving = layer->moving;
        const std::size_t running = p->getNumberOfRunningActions();

        EXPECT_FALSE(layer->move_player_up(standing));
        EXPECT_EQ(p->stairs, standing);
        EXPECT_EQ(layer->moving, moving);
        // An unchanged count means that no second climb was laid over a running one.
        EXPECT_EQ(p->getNumberOfRunningActions(), running);
        frames(1);
        // A player already climbing moves on in this frame, so only a standing one must keep its
        // exact place.
        if (!moving) {
            EXPECT_EQ(p->getPosition(), position);
        }

        freshLayer();
    }
}

TEST_F(PlayerClimb, CompanionsTravelWithTheClimb) {
    struct Case {
        int outfit;
        bool leaving;           // the boss is dead: the climb out of the level
        const char* travel;     // on track 5 while the player climbs
        bool idles_meanwhile;   // its idle tracks keep playing
    };
    const Case cases[] = {
        {10036, false, "trawel", true},       {10036, true, "trawel_death", true},
        {10038, true, "trawel_death", false}, {10039, true, "trawel", true},
        {10040, false, "trawel", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outfit << (c.leaving ? " leaving" : ""));
        ShopManager::getInstance()->set_item_selected(SHOP_ITEM(c.outfit));
        prepareRun(4);
        startAndArrive();
        ve::SkeletonNode* companion = layer->companion.get();
        ASSERT_NE(companion, nullptr);
        // One more than the required kills counts the boss as well: 4 ordinary enemies and the
        // boss make 5.
        if (c.leaving) layer->kills = layer->kills_required + 1;
        ASSERT_TRUE(layer->move_player_up(layer->player->stairs));
        EXPECT_EQ(companion->getCurrentAnimation(5), c.travel);
        // An empty name means that nothing plays on the track, so track 0 stands for the idle
        // animations here.
        EXPECT_EQ(!companion->getCurrentAnimation(0).empty(), c.idles_meanwhile);
        freshLayer();
    }
}

TEST_F(PlayerClimb, TheForceCompanionSettlesAtThePlayersFeetOnArrival) {
    ShopManager::getInstance()->set_item_selected(SHOP_ITEM(10039));
    prepareRun(4);
    startAndArrive();
    ve::SkeletonNode* companion = layer->companion.get();
    ASSERT_NE(companion, nullptr);
    ASSERT_TRUE(layer->move_player_up(layer->player->stairs));
    ASSERT_GE(framesUntil([&] { return !layer->moving; }, 120), 0);
    const ve::Vec2 feet = layer->player->getPosition() - ve::Vec2(0, layer->player->getContentSize().height * 0.5f);
    EXPECT_TRUE(Near(companion->getPosition(), feet, 0.01f));
    EXPECT_EQ(companion->getCurrentAnimation(5), "") << "its travel ends with the climb";
    // Tracks count from 0 and the animation names from 1: track 0 plays bats_idle_1, track 3 plays
    // bats_idle_4.
    for (int track = 0; track < 4; ++track)
        EXPECT_EQ(companion->getCurrentAnimation(track), "bats_idle_" + std::to_string(track + 1));
}

// ---- closing a won level ----

class LevelClose : public ClimbTest {
protected:
    // The boss is dead: the next climb leaves the level.
    void winAndLeave() {
        startAndArrive();
        // Set by hand in place of fighting; from this count on the next climb is the one out of
        // the level.
        layer->kills = layer->kills_required + 1;
        ASSERT_TRUE(layer->move_player_up(layer->player->stairs));
    }
    // Stops on the very frame the level closes, so callers can count later frames from the
    // landing. A result of -1 means that it never closed.
    int closeFrame() { return framesUntil([&] { return layer->level_finished; }, 200); }
};

TEST_F(LevelClose, StoresTheNextLevelItsKillsAndClearsTheBoss) {
    struct Case {
        int level;
        int low, high;  // kills of the next level
    };
    // Up to level index 5 the next count is fixed; from 6 on it may fall anywhere in a range, so
    // both limits are checked.
    const Case cases[] = {{0, 4, 4}, {1, 4, 4}, {2, 5, 5}, {4, 5, 5}, {5, 6, 6}, {6, 7, 9}, {18, 9, 12}, {40, 9, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        prepareRun(4, c.level);
        SPUserDefault* store = SPUserDefault::getInstance();
        // Written after prepareRun, because preparing the run creates a boss and stores its own
        // values under these records.
        store->setFloatForKey("previousBoss", 20003);
        store->setFloatForKey("previousBossHp", 7);
        winAndLeave();
        ASSERT_GE(closeFrame(), 0);
        EXPECT_EQ(Game::getLevelIndex(), c.level + 1);
        const int kills = store->getIntegerForKey("current_level_requarement", 0);
        EXPECT_GE(kills, c.low);
        EXPECT_LE(kills, c.high);
        // The default of -1 tells a stored 0 from a key that is missing.
        EXPECT_EQ(store->getFloatForKey("previousBoss", -1), 0);
        EXPECT_EQ(Game::getBossPreviousHP(), 0);

        freshLayer();
    }
}

TEST_F(LevelClose, ShortensTheGunRampAndCountsTheLevelInTheMissions) {
    struct Case {
        int ramp, ramp_after;
    };
    // The ramp goes down by one for each level won and stops at 0, as the last case shows.
    for (const Case c : {Case{7, 6}, Case{3, 2}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.ramp);
        prepareRun(4, 2);
        SPUserDefault* store = SPUserDefault::getInstance();
        store->setIntegerForKey("beterGunIncreaser", c.ramp);
        Game::set_loose_count(-2);
        // The count before the win is the base, since progress can carry over from earlier rounds.
        const int played = Missions::get_mission_target_completion(MISSION(1));
        winAndLeave();
        ASSERT_GE(closeFrame(), 0);
        EXPECT_EQ(store->getIntegerForKey("beterGunIncreaser", -1), c.ramp_after);
        EXPECT_EQ(Missions::get_mission_target_completion(MISSION(1)), played + 1);
        for (int m : {5, 6, 7}) EXPECT_EQ(Missions::get_mission_target_completion(MISSION(m)), 4) << "mission " << m;
        // The host is told one second after the landing, so 60 frames are needed before its report
        // can be counted.
        frames(60);
        ASSERT_EQ(reports.levels_completed, 1);
        // The host moves the streak when told; a second move here would count the win twice.
        EXPECT_EQ(Game::get_loose_count(), -2);

        // The same recorder serves each round, and without the reset the second round would count
        // two completed levels.
        reports = RecordingDelegate();
        freshLayer();
    }
}

TEST_F(LevelClose, PlayerWalksOffAndTheHostHearsOnceASecondLater) {
    prepareRun(4);
    winAndLeave();
    Player* p = layer->player.get();
    // The climb has already begun, so this is the flight the player is heading for, and its
    // mirroring gives the side it leaves by.
    Stairs* last = p->stairs;
    const bool towardsRight = last->mirrored;
    EXPECT_FALSE(layer->level_finished) << "the level ends on the landing";

    const int landed = closeFrame();
    ASSERT_GE(landed, 0);
    // Taken on the frame of the landing, before the walk starts, as the point from which the walk
    // is measured.
    const ve::Vec2 landing = p->getPosition();
    EXPECT_TRUE(Near(landing, onLayerFromWorld(last->get_player_finish_pos()) +
                                  ve::Vec2(0, p->getContentSize().height * 0.5f), 0.01f));
    EXPECT_EQ(reports.levels_completed, 0);

    frames(59);
    EXPECT_EQ(reports.levels_completed, 0) << "not before a second has passed";
    frames(1);
    EXPECT_EQ(reports.levels_completed, 1);

    // 59 + 1 + 30 = 90 frames since the landing.
    frames(30);  // 1.5 s after the landing the walk is over
    const ve::Vec2 off = landing + ve::Vec2((towardsRight ? 0.5f : -0.5f) * wc(), 0);
    EXPECT_TRUE(Near(p->getPosition(), off));
    EXPECT_TRUE(layer->moving) << "the player never stops to aim again";

    // A second climb out of the finished level closes nothing again.
    const int level = Game::getLevelIndex();
    // The call may be refused or accepted. If it is accepted, 200 frames let the climb run out, so
    // that a second close would show in the report count and the level index.
    if (layer->move_player_up(p->stairs)) frames(200);
    EXPECT_EQ(reports.levels_completed, 1);
    EXPECT_EQ(Game::getLevelIndex(), level);
}

} // namespace
} // namespace climb_test
