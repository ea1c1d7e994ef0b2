// Tracks of a skeleton node driven by Director::step: events fire once when
// the playhead crosses them, completes at the end of a once-played animation
// and of every loop, and clearing a track stops it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform_testing.h"
#include "engine/skeleton_fixture.h"

namespace {

using namespace skeleton_test;

// What the listeners heard, as "track:event@frame" and
// "track:done animation loops@frame".
class Heard {
public:
    // The listeners capture this object, so it must outlive the node's use of them. They read the
    // frame at the moment of the call, giving lines such as "0:kill@16" and "0:done shot 1@60".
    void listen(ve::SkeletonNode* node) {
        node->setEventListener([this](int track, const ve::SkeletonEvent& e) {
            lines.push_back(std::to_string(track) + ":" + std::string(e.name) + "@" + std::to_string(frame));
        });
        node->setCompleteListener([this](int track, const std::string& animation, int loops) {
            lines.push_back(std::to_string(track) + ":done " + animation + " " + std::to_string(loops) + "@" +
                            std::to_string(frame));
        });
    }
    std::vector<std::string> lines;
    int frame = 0;
};

class SkeletonTracks : public SkeletonSceneTest {
protected:
    void SetUp() override {
        SkeletonSceneTest::SetUp();
        node_ = addNode(probeData());
        heard_.listen(node_);
    }
    void run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the step, so events of the first step carry frame 1, in line with the
            // rounding up in frameAt.
            ++heard_.frame;
            step(1, dt);
        }
    }
    float armX() { return node_->findBone("arm")->getAppliedPose().x; }

    ve::SkeletonNode* node_ = nullptr;
    Heard heard_;
};

// The first frame at which `seconds` of animation time have passed.
int frameAt(double seconds, float dt, float timeScale) { return int(std::ceil(seconds / (double(dt) * timeScale))); }

TEST_F(SkeletonTracks, EventsAndCompleteOfAOncePlayedAnimationFireOnceAtTheirTime) {
    struct Case {
        float timeScale, dt;
    };
    // At 1/60 s and time scale 1 the three times fall on frames 16, 31 and 60; at time scale 2 and
    // dt 0.35 each frame plays 0.7 s, giving 1, 1 and 2. None of the times is a whole number of
    // steps, so float rounding cannot move an event to another frame.
    for (const Case c : {Case{1, 1 / 60.0f}, Case{2, 1 / 60.0f}, Case{1, 0.1f}, Case{2, 0.35f}}) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale) + ", dt " + std::to_string(c.dt));
        heard_.lines.clear();
        heard_.frame = 0;
        node_->setTimeScale(c.timeScale);
        ASSERT_TRUE(node_->setAnimation(0, "shot", false));
        run(frameAt(1.5, c.dt, c.timeScale), c.dt);  // well past the end
        const std::vector<std::string> expected = {
            "0:kill@" + std::to_string(frameAt(0.255, c.dt, c.timeScale)),
            "0:tick@" + std::to_string(frameAt(0.505, c.dt, c.timeScale)),
            "0:done shot 1@" + std::to_string(frameAt(0.99, c.dt, c.timeScale)),
        };
        EXPECT_EQ(heard_.lines, expected);
    }
}

TEST_F(SkeletonTracks, EventValuesReachTheListener) {
    std::vector<ve::SkeletonEvent> events;
    node_->setEventListener([&](int, const ve::SkeletonEvent& e) { events.push_back(e); });
    node_->setAnimation(0, "shot", false);
    // 40 frames are about 0.67 s: past "tick" at 0.505 but short of the end at 0.99.
    run(40, 1 / 60.0f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "kill");
    EXPECT_EQ(events[0].intValue, 3);
    EXPECT_FLOAT_EQ(events[0].floatValue, 0.5f);
    EXPECT_EQ(events[0].stringValue, "bang");
    EXPECT_EQ(events[1].intValue, 9);
}

TEST_F(SkeletonTracks, LoopsFireTheirEventsAndACompleteEveryLoop) {
    // Steady frames of 0.03 s: 0.9 s of a 0.5 s loop with "tick" at 0 and "kill" at 0.205.
    node_->setAnimation(0, "loop", true);
    // The wrap at 0.5 s falls in frame 17 (0.5 / 0.03 = 16.7), and the complete is reported before
    // the next loop's "tick". The second "kill" is due at 0.705 s, in frame 24.
    run(30, 0.03f);
    EXPECT_EQ(heard_.lines, (std::vector<std::string>{"0:tick@1", "0:kill@7", "0:done loop 1@17", "0:tick@17",
                                                      "0:kill@24"}));

    // One large step crosses four wraps: nothing is skipped or repeated.
    struct Case {
        float timeScale, dt;
    };
    // Both cases advance 2.3 s: wraps at 0.5, 1.0, 1.5 and 2.0, then 0.3 s into a fifth loop,
    // enough for its "tick" and "kill" but no complete.
    for (const Case c : {Case{1, 2.3f}, Case{2, 1.15f}}) {
        heard_.lines.clear();
        heard_.frame = 0;
        node_->setTimeScale(c.timeScale);
        node_->setAnimation(0, "loop", true);
        run(1, c.dt);
        std::vector<std::string> expected;
        for (int loop = 1; loop <= 4; ++loop) {
            expected.push_back("0:tick@1");
            expected.push_back("0:kill@1");
            expected.push_back("0:done loop " + std::to_string(loop) + "@1");
        }
        expected.push_back("0:tick@1");
        expected.push_back("0:kill@1");
        EXPECT_EQ(heard_.lines, expected) << "time scale " << c.timeScale;
    }
}

TEST_F(SkeletonTracks, OncePlayedAnimationHoldsItsLastPoseUntilCleared) {
    const float setupX = armX();
    node_->setAnimation(0, "shot", false);
    run(90, 1 / 60.0f);
    EXPECT_EQ(node_->getCurrentAnimation(0), "shot");
    EXPECT_FLOAT_EQ(armX(), setupX + 20);
    // Emptied before clearing the track, so the final check shows that clearing itself reports no
    // complete.
    heard_.lines.clear();
    node_->clearTrack(0);
    run(1, 1 / 60.0f);
    EXPECT_EQ(node_->getCurrentAnimation(0), "");
    EXPECT_FLOAT_EQ(armX(), setupX) << "clearing returns to the base pose";
    EXPECT_TRUE(heard_.lines.empty());
}

TEST_F(SkeletonTracks, ClearingATrackStopsItAndLeavesTheOthers) {
    node_->setAnimation(0, "shot", false);
    node_->setAnimation(1, "loop", true);
    // About 0.17 s, before the "kill" of track 0 at 0.255, so all three of its lines are still to
    // come after the list is emptied.
    run(10, 1 / 60.0f);
    node_->clearTrack(1);
    heard_.lines.clear();
    run(80, 1 / 60.0f);
    for (const std::string& line : heard_.lines) EXPECT_EQ(line.rfind("0:", 0), 0u) << line;
    EXPECT_EQ(heard_.lines.size(), 3u) << "track 0 still plays to its end";
    node_->setAnimation(1, "loop", true);
    node_->clearTracks();
    heard_.lines.clear();
    // "loop" has an event at time 0, so a surviving track would be heard on the very first frame.
    run(60, 1 / 60.0f);
    EXPECT_TRUE(heard_.lines.empty());
}

TEST_F(SkeletonTracks, ListenersMayStopTheTrackOrRemoveTheNodeMidStep) {
    // Clearing inside a listener drops what the same step still had queued.
    node_->setEventListener([&](int track, const ve::SkeletonEvent& e) {
        heard_.lines.push_back(std::string(e.name));
        if (e.name == "kill") node_->clearTrack(track);
    });
    node_->setAnimation(0, "shot", false);
    // One step of 2 s passes "kill", "tick" and the end together; the complete listener from SetUp
    // is still attached, so a leftover complete would be recorded too.
    run(1, 2.0f);
    EXPECT_EQ(heard_.lines, std::vector<std::string>{"kill"});

    // Starting another animation from a complete listener plays it next.
    heard_.listen(node_);
    heard_.lines.clear();
    node_->setCompleteListener([&](int track, const std::string& name, int) {
        if (name == "shot") node_->setAnimation(track, "loop", true);
    });
    node_->setAnimation(0, "shot", false);
    // The rest of this step is not spent on the new animation: its "tick" at time 0 comes only
    // with the next step, frame 3.
    run(1, 2.0f);
    EXPECT_EQ(node_->getCurrentAnimation(0), "loop");
    run(1, 0.1f);
    EXPECT_EQ(heard_.lines.back(), "0:tick@3") << "the new animation starts from its time 0";

    // The node removed (and freed) from inside its own update.
    node_->setCompleteListener([&](int, const std::string&, int) { node_->removeFromParent(); });
    node_->setAnimation(0, "shot", false);
    run(1, 2.0f);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // The pointer is dangling from here on; the further steps show that the scene runs on without
    // the node.
    node_ = nullptr;
    run(2, 0.1f);
}

TEST_F(SkeletonTracks, QueuedAnimationsStartAfterThePreviousOneAndItsDelay) {
    node_->setAnimation(0, "shot", false);
    ASSERT_TRUE(node_->addAnimation(0, "grow", false, 0.1f));
    run(10, 0.1f);  // 1.0 s: "shot" (0.99 s) is over, the delay is not
    EXPECT_EQ(node_->getCurrentAnimation(0), "shot");
    run(1, 0.1f);  // 1.1 s: "grow" began at 1.09 and played 0.01 s
    EXPECT_EQ(node_->getCurrentAnimation(0), "grow");
    EXPECT_NEAR(node_->findBone("root")->getAppliedPose().scaleX, 1 + 0.01f / 0.4f, 1e-3);
    // "grow" lasts 0.4 s from 1.09, so it ends at 1.49, within frame 15.
    run(4, 0.1f);
    EXPECT_EQ(heard_.lines.back(), "0:done grow 1@15");

    // On an empty track the delay is a wait before starting.
    heard_.lines.clear();
    node_->clearTracks();
    node_->addAnimation(2, "loop", false, 0.25f);
    // The frame counter runs on from 15: frames 16 and 17 make 0.2 s, and frame 18 passes the 0.25
    // s delay.
    run(2, 0.1f);
    EXPECT_EQ(node_->getCurrentAnimation(2), "");
    run(1, 0.1f);
    EXPECT_EQ(node_->getCurrentAnimation(2), "loop");
    EXPECT_EQ(heard_.lines, std::vector<std::string>{"2:tick@18"});
}

TEST_F(SkeletonTracks, UnknownAnimationOrTrackIsRefusedWithOneLine) {
    node_->setAnimation(0, "shot", false);
    struct Case {
        int track;
        const char* name;
    };
    // Valid tracks are 0 to kMaxTracks - 1, so the last case is the first index above the range.
    for (const Case c : {Case{0, "nope"}, Case{-1, "loop"}, Case{ve::AnimationState::kMaxTracks, "loop"}}) {
        velvo_test::LogCapture log;
        EXPECT_FALSE(node_->setAnimation(c.track, c.name, true));
        EXPECT_FALSE(node_->addAnimation(c.track, c.name, true, 0));
        EXPECT_EQ(log.lines.size(), 2u) << log.all();
    }
    // The unknown name was aimed at track 0, whose animation must survive the refusal.
    EXPECT_EQ(node_->getCurrentAnimation(0), "shot");
}

} // namespace
