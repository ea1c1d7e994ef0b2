// Input at given frames: the feed hands each event to the dispatcher during
// its frame, before the nodes' updates of that frame; the recorder notes
// each input with the frame it reached the game in, even while dispatch is off.
#include <gtest/gtest.h>

#include <string>

#include "core_fixture.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/base/TimedInput.h"
#include "engine/scene/Layer.h"

namespace ve::coretest {
namespace {

using Kind = InputEvent::Kind;

class TimedInputTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        layer_ = Layer::create();
        layer_->setContentSize({100, 100});
        scene_->addChild(layer_);
        auto* touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](Touch* t) {
            note("down", t->getLocation());
            return true;
        };
        touches->onTouchMoved = [this](Touch* t) { note("move", t->getLocation()); };
        touches->onTouchEnded = [this](Touch* t) { note("up", t->getLocation()); };
        events().addEventListenerWithSceneGraphPriority(touches, layer_);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode) { note("back", {}); };
        events().addEventListenerWithSceneGraphPriority(keys, layer_);
        // A node's update of each frame, to see that input comes first.
        director()->getScheduler()->scheduleUpdate(
            [this](float) { heard += "update" + std::to_string(director()->getTotalFrames()) + " "; }, this, 0,
            false);
    }
    void TearDown() override {
        director()->getScheduler()->unscheduleUpdate(this);
        CoreTest::TearDown();
    }
    EventDispatcher& events() { return *director()->getEventDispatcher(); }
    void note(const char* what, Vec2 at) {
        heard += std::string(what) + std::to_string(director()->getTotalFrames());
        if (at != Vec2()) heard += "@" + std::to_string(int(at.x)) + "," + std::to_string(int(at.y));
        heard += " ";
    }
    unsigned frameNow() const { return director()->getTotalFrames(); }

    Layer* layer_ = nullptr;
    std::string heard;
};

TEST_F(TimedInputTest, EachEventReachesTheGameInItsFrameBeforeTheUpdates) {
    InputFeed feed;
    feed.attach();
    const unsigned start = frameNow();
    feed.push({start + 2, {Kind::Down, {10, 20}}});
    feed.push({start + 2, {Kind::Move, {11, 21}}});
    feed.push({start + 3, {Kind::Up, {12, 22}}});
    feed.push({start + 3, {Kind::Back, {}}});
    for (int i = 0; i < 4; ++i) director()->step(1.0f / 60);
    const auto f = [start](unsigned n) { return std::to_string(start + n); };
    EXPECT_EQ(heard, "update" + f(1) + " down" + f(2) + "@10,20 move" + f(2) + "@11,21 update" + f(2) + " up" + f(3) +
                         "@12,22 back" + f(3) + " update" + f(3) + " update" + f(4) + " ");
    EXPECT_EQ(feed.pending(), 0u);

    // What the window gets between frames goes out in the next one.
    heard.clear();
    feed.pushForNextFrame({Kind::Back, {}});
    EXPECT_EQ(heard, "") << "nothing before the frame";
    director()->step(1.0f / 60);
    EXPECT_EQ(heard, "back" + f(5) + " update" + f(5) + " ");
}

TEST_F(TimedInputTest, TheRecorderNotesWhatTheDispatcherWasHandedWithItsFrame) {
    InputRecorder recorder;
    recorder.start();
    InputFeed feed;
    feed.attach();
    const unsigned start = frameNow();
    feed.push({start + 1, {Kind::Down, {5, 6}}});
    director()->step(1.0f / 60);
    // Handed straight to the dispatcher (as the bot does) while dispatch is off:
    // the game hears nothing, the recording still has it, so a replay gets the same.
    events().setEnabled(false);
    events().dispatchTouchEnded(0, {7, 8});
    events().dispatchKey(KeyCode::Back);
    events().setEnabled(true);
    // Another finger, a cancelled touch and another key are no part of a recording.
    events().dispatchTouchBegan(1, {1, 1});
    events().dispatchTouchCancelled(0, {1, 1});
    events().dispatchKey(KeyCode::Other);
    recorder.stop();
    events().dispatchKey(KeyCode::Back);

    const auto& got = recorder.inputs();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].frame, start + 1);
    EXPECT_EQ(got[0].event.kind, Kind::Down);
    EXPECT_EQ(got[0].event.point, Vec2(5, 6));
    EXPECT_EQ(got[1].frame, start + 1) << "between frames: the frame done last";
    EXPECT_EQ(got[1].event.kind, Kind::Up);
    EXPECT_EQ(got[1].event.point, Vec2(7, 8));
    EXPECT_EQ(got[2].event.kind, Kind::Back);
}

} // namespace
} // namespace ve::coretest
