// Scene graph: ownership, drawing order, colour cascade, lifecycle, scene
// replacement and the drawable nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

namespace ve::coretest {
namespace {

// A node that writes its lifecycle into a shared journal.
class Probe : public Node {
public:
    // The new probe belongs to the autorelease pool, so it goes at the next drain unless a parent
    // or a retain() holds it by then.
    static Probe* create(std::vector<std::string>* journal, std::string name) {
        return createObject<Probe>(journal, std::move(name));
    }
    // Only the pointer to the journal is kept. The destructor still writes through it, so the
    // journal must outlive the probe: a test has to free its probes before its vector goes out of
    // scope.
    bool init(std::vector<std::string>* journal, std::string name) {
        journal_ = journal;
        name_ = std::move(name);
        return Node::init();
    }
    ~Probe() override { journal_->push_back(name_ + " freed"); }
    void onEnter() override {
        // Written before the base call, which passes the event on to the children, so a parent's
        // line comes ahead of its children's. Swapping the two lines would turn the order round
        // that the tests expect.
        journal_->push_back(name_ + " enter");
        Node::onEnter();
    }
    void onExit() override {
        // The same order as on entering: the parent reports first, then the base call reaches the
        // children.
        journal_->push_back(name_ + " exit");
        Node::onExit();
    }

private:
    std::vector<std::string>* journal_ = nullptr;
};

// A blank sprite of `size` in a distinct colour, so draws can be told apart.
Sprite* box(Color3B color, Size size = Size(10, 10)) {
    Sprite* s = Sprite::create();
    // A blank sprite has no area until it gets a rectangle, and without one it would not show up
    // among the recorded draws.
    s->setTextureRect(Rect(Vec2(), size));
    s->setColor(color);
    return s;
}

Texture2D* picture(int w, int h) {
    // Four bytes per pixel, all 255: a 40 by 20 picture takes 3200 bytes. The cast comes first so
    // that the product is worked out in size_t, not int.
    return Texture2D::createWithPixels(w, h, std::vector<uint8_t>(std::size_t(w) * h * 4, 255), false);
}

using CoreScene = CoreTest;

// ---- ownership ----

TEST_F(CoreScene, AutoreleasedObjectLivesUntilTheDrainUnlessSomeoneHoldsIt) {
    std::vector<std::string> journal;
    Probe::create(&journal, "loose");
    // Both probes start with the pool's reference. Adding this one to the scene gives it a second,
    // so the drain takes it down to 1, while the loose one falls to 0 and is freed.
    Node* kept = Probe::create(&journal, "kept");
    scene_->addChild(kept);
    EXPECT_EQ(journal, (std::vector<std::string>{"kept enter"})) << "nothing is freed before the pool drains";
    AutoreleasePool::current().drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"kept enter", "loose freed"}));
    EXPECT_EQ(kept->getReferenceCount(), 1u) << "only the parent holds it";
    // This drops the last reference, so `kept` must not be used after this line; only the journal
    // can tell what happened to it.
    kept->removeFromParent();
    EXPECT_EQ(journal.back(), "kept freed");
}

TEST_F(CoreScene, ReplacingTheSceneFreesTheOldOneAndEverythingItHeld) {
    // Counted while the old scene is running and still empty. Later the new scene takes its place
    // in the count, so the same number means that nothing of the old one is left.
    const std::size_t before = Ref::liveCount();
    std::vector<std::string> journal;
    // The old scene holds children running endless actions, a timer whose
    // call-back holds a node, a touch listener and a grandchild.
    Node* a = Probe::create(&journal, "a");
    scene_->addChild(a);
    a->addChild(Probe::create(&journal, "a.child"));
    a->runAction(RepeatForever::create(Sequence::create({MoveBy::create(1, Vec2(5, 0)), FadeOut::create(1)})));
    RefPtr<Node> captured(Node::create());
    a->schedule([captured](float) {}, 0.5f, "hold");
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*) { return true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, a);
    // Drops the test's own reference. What keeps the node alive in the end is the copy inside the
    // scheduled call-back, so the node is freed only if the timer is really let go.
    captured.reset();
    step(3);
    ASSERT_GT(Ref::liveCount(), before);

    Scene* next = Scene::create();
    director()->replaceScene(next);
    EXPECT_EQ(director()->getRunningScene(), scene_) << "the switch waits for the next step";
    // This step makes the switch. The live objects are counted only after one more step, which
    // gives the old scene time to be released.
    step();
    EXPECT_EQ(director()->getRunningScene(), next);
    step();
    EXPECT_EQ(Ref::liveCount(), before) << "the old scene and all it held are freed; only the new scene is counted";
    // (A node's own destructor runs before it lets go of its children.)
    EXPECT_EQ(journal, (std::vector<std::string>{"a enter", "a.child enter", "a exit", "a.child exit", "a freed",
                                                 "a.child freed"}));
    // The old scene is freed by now, so the fixture's pointer has to move to the one that is
    // running.
    scene_ = next;
}

TEST_F(CoreScene, EndReleasesEverythingAndTheDirectorStaysUsable) {
    scene_->addChild(box(Color3B::red()));
    scene_->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    director()->end();
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    // The baseline was taken before the fixture made its scene, so reaching it means that the
    // scene, its sprite and the endless action are all gone. From here on `scene_` points to a
    // freed object.
    EXPECT_EQ(Ref::liveCount(), baseline_);
    // A new scene after end() must run as usual; the fixture then ends the director a second time
    // in TearDown().
    director()->runWithScene(Scene::create());
    step(2);
    EXPECT_NE(director()->getRunningScene(), nullptr);
}

// ---- drawing order ----

std::vector<Color4B> drawnColours(RecordingRenderer& r) {
    std::vector<Color4B> colours;
    // One colour per draw call, read from its first corner. That is enough because box() tints the
    // whole quad alike, and it turns the recorded draws into a list of labels.
    for (const auto& d : r.draws) colours.push_back(d.vertices.at(0).color);
    return colours;
}

TEST_F(CoreScene, EqualZKeepsOrderOfArrivalAndAReorderCountsAsANewArrival) {
    Node* parent = Node::create();
    scene_->addChild(parent);
    Node* first = Node::create();
    Node* second = Node::create();
    Node* third = Node::create();
    Node* back = Node::create();
    parent->addChild(first, 1);
    parent->addChild(second, 1);
    parent->addChild(third, 1);
    parent->addChild(back, -1);
    // The children are kept sorted by z, and those with equal z stay in the order they came: -1
    // first, then the three at 1.
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{back, first, second, third}));

    parent->reorderChild(first, 1);  // same z, but a new arrival: last among z 1
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{back, second, third, first}));
    // Moving from z 1 to 0 puts it behind `back` at -1 and ahead of the two that are still at 1.
    third->setLocalZOrder(0);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{back, third, second, first}));
    second->setLocalZOrder(1);  // unchanged z: no new arrival
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{back, third, second, first}));
    parent->removeChild(third);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{back, second, first}));
}

TEST_F(CoreScene, NegativeZDrawsBeforeTheParentAndHiddenSubtreesDrawNothing) {
    // The red value serves as a label for each box, and a sprite does not pass its colour on to
    // its children, so the labels arrive unchanged. Children with negative z are drawn first, then
    // the parent, then the rest by z: 3, 1, 4, 2. The hidden box takes its visible child 6 with
    // it.
    Sprite* parent = box({1, 0, 0});
    scene_->addChild(parent);
    parent->addChild(box({2, 0, 0}), 1);
    parent->addChild(box({3, 0, 0}), -1);
    parent->addChild(box({4, 0, 0}), 0);
    Sprite* hidden = box({5, 0, 0});
    hidden->addChild(box({6, 0, 0}));
    hidden->setVisible(false);
    parent->addChild(hidden, -2);
    RecordingRenderer r;
    draw(r);
    std::vector<int> order;
    for (Color4B c : drawnColours(r)) order.push_back(c.r);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 4, 2}));
}

// ---- colour and opacity ----

TEST_F(CoreScene, OpacityAndColourCascadeWhereTheParentCascades) {
    struct Case {
        const char* what;
        bool cascadeOpacity, cascadeColor;
        uint8_t childOpacity, grandchildOpacity;  // displayed
        Color3B childColor;                      // displayed
    } cases[] = {
        {"both cascade", true, true, 127, 63, {127, 0, 255}},
        {"opacity only", true, false, 127, 63, {255, 0, 255}},
        {"colour only", false, true, 255, 127, {127, 0, 255}},
        {"neither", false, false, 255, 127, {255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> parent(Node::create());
        parent->setCascadeOpacityEnabled(c.cascadeOpacity);
        parent->setCascadeColorEnabled(c.cascadeColor);
        parent->setOpacity(127);
        parent->setColor({127, 255, 255});
        Node* child = Node::create();
        child->setColor({255, 0, 255});
        // The child always passes its opacity on, so the grandchild's result differs between cases
        // only through what the child got from the parent.
        child->setCascadeOpacityEnabled(true);
        parent->addChild(child);
        Node* grandchild = Node::create();
        grandchild->setOpacity(127);
        child->addChild(grandchild);
        EXPECT_EQ(child->getDisplayedOpacity(), c.childOpacity);
        EXPECT_EQ(grandchild->getDisplayedOpacity(), c.grandchildOpacity);
        EXPECT_EQ(child->getDisplayedColor(), c.childColor);
        EXPECT_EQ(child->getOpacity(), 255) << "the own value is untouched";
        // Removing the child leaves it with its own values only.
        parent->removeChild(child);
        EXPECT_EQ(child->getDisplayedOpacity(), 255);
        EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 255));
    }
}

TEST_F(CoreScene, LaterChangesReachTheWholeSubtreeAndSpritesDoNotCascadeByDefault) {
    Node* parent = Node::create();
    scene_->addChild(parent);
    Node* child = Node::create();
    parent->addChild(child);
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    // None of the three nodes was told to cascade, so this also shows that plain nodes pass
    // opacity on by default, here through two levels.
    parent->setOpacity(51);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 51);
    // Turning the cascade off has to refresh the subtree at once, without waiting for the next
    // change of opacity.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);

    // An invisible container sprite keeps its content visible.
    Sprite* container = box(Color3B::white());
    container->setOpacity(0);
    Sprite* content = box({9, 9, 9});
    container->addChild(content);
    scene_->addChild(container);
    EXPECT_EQ(content->getDisplayedOpacity(), 255);
    RecordingRenderer r;
    draw(r);
    ASSERT_EQ(r.draws.size(), 1u) << "the transparent container draws nothing, its content does";
    EXPECT_EQ(r.draws[0].vertices[0].color, Color4B(9, 9, 9, 255));
}

// ---- lifecycle ----

TEST_F(CoreScene, ScheduleAndActionsWaitUntilTheNodeIsOnStage) {
    Node* node = Node::create();
    // The node has no parent yet and would be freed when the pool drains during the steps below,
    // so the test holds it until the scene does.
    node->retain();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    // At 60 steps a second this moves one unit a step, so the position counts the steps the action
    // has really run: 5 steps give 5.
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    step(5);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->getPositionX(), 0);

    scene_->addChild(node);
    node->release();
    step(5);
    EXPECT_EQ(ticks, 5);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-3);

    // Removed without cleanup: paused, and resumes when added again.
    node->retain();
    node->removeFromParentAndCleanup(false);
    step(5);
    EXPECT_EQ(ticks, 5);
    scene_->addChild(node);
    node->release();
    // One more step takes both counters from 5 to 6: the action goes on from where it stopped and
    // does not start over.
    step(1);
    EXPECT_EQ(ticks, 6);
    EXPECT_NEAR(node->getPositionX(), 6, 1e-3);

    // Removed with cleanup: schedules and actions are gone for good.
    node->retain();
    node->removeFromParent();
    scene_->addChild(node);
    node->release();
    step(5);
    EXPECT_EQ(ticks, 6);
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreScene, EnterAndExitReachDescendantsInOrder) {
    std::vector<std::string> journal;
    Node* a = Probe::create(&journal, "a");
    // The child is attached while its parent is off stage, so neither has entered yet; adding the
    // parent to the scene enters both.
    a->addChild(Probe::create(&journal, "b"));
    EXPECT_FALSE(a->isRunning());
    scene_->addChild(a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(a->getChildren()[0]->isRunning());
    EXPECT_EQ(a->getScene(), scene_);
    // Takes away the pool's references first, so that the removal below frees both nodes at once
    // and their last lines are in the journal when it is compared.
    AutoreleasePool::current().drain();
    a->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"a enter", "b enter", "a exit", "b exit", "a freed", "b freed"}));
}

TEST_F(CoreScene, ChildrenByTagAndName) {
    Node* tagged = Node::create();
    Node* named = Node::create();
    scene_->addChild(tagged, 0, 7);
    // Passing a std::string picks the overload that sets a name; the call above, with a number,
    // sets a tag.
    scene_->addChild(named, 0, std::string("hud"));
    EXPECT_EQ(scene_->getChildByTag(7), tagged);
    EXPECT_EQ(scene_->getChildByName("hud"), named);
    EXPECT_EQ(scene_->getChildByTag(8), nullptr);
    scene_->removeChildByTag(7);
    scene_->removeChildByName("hud");
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

// A template action run on a node and its whole subtree: each node gets its
// own copy, so each moves by the full amount from where it stood.
TEST_F(CoreScene, ClonedActionRunsRecursivelyOnASubtree) {
    Node* root = Node::create();
    scene_->addChild(root);
    Node* child = Node::create();
    child->setPosition(10, 0);
    root->addChild(child);
    Node* grandchild = Node::create();
    grandchild->setPosition(0, 10);
    child->addChild(grandchild);

    // The pattern itself is never run. The test holds it because the pool would otherwise drop it
    // while the clones are running.
    RefPtr<Action> pattern(Sequence::create({MoveBy::create(0.5f, Vec2(30, 0)), FadeTo::create(0.5f, 0)}));
    // A lambda cannot call itself by name, so it is handed to itself as the first argument.
    auto runRecursively = [&](auto& self, Node* n) -> void {
        n->runAction(pattern->clone());
        for (Node* c : n->getChildren()) self(self, c);
    };
    runRecursively(runRecursively, root);
    // Sixty steps make one second: half for the move and half for the fade.
    step(60);
    expectNear(root->getPosition(), Vec2(30, 0));
    // Positions are relative to the parent, so the child ends at 10 + 30 = 40; its parent's own
    // move does not show here.
    expectNear(child->getPosition(), Vec2(40, 0));
    expectNear(grandchild->getPosition(), Vec2(30, 10));
    for (Node* n : {root, child, grandchild}) {
        EXPECT_EQ(n->getOpacity(), 0);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

// ---- the frame ----

TEST_F(CoreScene, StepRunsActionsBeforeTheSchedulerAndDrawsWithARenderer) {
    std::string order;
    // An interval of 0 fires on every step. The action below has no delay either, so both write
    // their letter in the same step and the string shows which one came first.
    scene_->schedule([&](float) { order += 's'; }, 0, "s");
    scene_->runAction(Sequence::create({DelayTime::create(0), CallFunc::create([&] { order += 'a'; })}));
    RecordingRenderer r;
    scene_->addChild(box(Color3B::red()));
    director()->setRenderer(&r);
    // The counter runs on through the director's life, so only the difference is checked.
    const unsigned frames = director()->getTotalFrames();
    step();
    EXPECT_EQ(order, "as");
    EXPECT_EQ(r.frames, 1);
    EXPECT_EQ(r.draws.size(), 1u);
    EXPECT_EQ(director()->getTotalFrames(), frames + 1);
}

TEST_F(CoreScene, TimeScaleSlowsActionsAndTimersAlike) {
    Node* node = Node::create();
    scene_->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 1, "once");
    director()->getScheduler()->setTimeScale(0.5f);
    // Sixty steps at half speed are 0.5 s of scaled time: the move is at 50 and the one-second
    // timer has not fired. The next 30 steps at full speed add the other 0.5 s.
    step(60);
    director()->getScheduler()->setTimeScale(1);
    EXPECT_NEAR(node->getPositionX(), 50, 0.01);
    EXPECT_EQ(fired, 0);
    step(30);
    EXPECT_NEAR(node->getPositionX(), 100, 0.01);
    EXPECT_EQ(fired, 1);
}

TEST(CoreDirector, SizesFollowTheFrameAndTheContentScale) {
    Director* d = Director::getInstance();
    // No fixture puts the director back here. It is shared by the whole process, so the test saves
    // its sizes now and restores them at the end.
    const Size oldFrame = d->getFrameSize();
    const float oldScale = d->getContentScaleFactor();
    d->setFrameSize(Size(900, 1600));
    d->setContentScaleFactor(2);
    // The window size is the frame divided by the scale: 900 / 2 by 1600 / 2.
    EXPECT_EQ(d->getWinSize(), Size(450, 800));
    EXPECT_EQ(d->getVisibleSize(), Size(450, 800));
    d->setContentScaleFactor(0);   // refused
    d->setFrameSize(Size(-1, 5));  // refused
    EXPECT_EQ(d->getWinSize(), Size(450, 800));
    {
        // Scenes and layers take the window size when they are made, so they have to be created
        // while the changed sizes are in force.
        RefPtr<Scene> scene(Scene::create());
        RefPtr<Layer> layer(Layer::create());
        EXPECT_EQ(scene->getContentSize(), Size(450, 800));
        EXPECT_EQ(layer->getContentSize(), Size(450, 800));
    }
    AutoreleasePool::current().drain();  // both were autoreleased; no frame runs here
    d->setFrameSize(oldFrame);
    d->setContentScaleFactor(oldScale);
}

// The smallest complete application: the base class tracks the instance, and these overrides only
// make the type possible to construct.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(CoreDirector, ApplicationInstanceIsTheOneConstructed) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
    }
    // The destructor has to clear the instance, or this would still point at an object that has
    // left its scope.
    EXPECT_EQ(Application::getInstance(), nullptr);
}

// ---- sprites ----

TEST_F(CoreScene, MissingPictureGivesNoSpriteAndOneLogLine) {
    // A miss is logged once per file and process: a fresh name per run.
    static int run = 0;
    const std::string file = "no/such/picture-" + std::to_string(++run) + ".png";
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(Sprite::create(file), nullptr);
    EXPECT_EQ(Sprite::create(file), nullptr);
    // The nine-slice sprite asks for the same file and must add no second line, so the memory of
    // missing files is shared by both classes.
    EXPECT_EQ(NineSliceSprite::create(file), nullptr);
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file), std::string::npos);
}

TEST_F(CoreScene, BlankSpriteDrawsASolidRectangleOfItsTextureRect) {
    Sprite* s = Sprite::create();
    scene_->addChild(s);
    RecordingRenderer r;
    draw(r);
    EXPECT_TRUE(r.draws.empty()) << "no rectangle yet: nothing to draw";

    s->setTextureRect(Rect(0, 0, 40, 20));
    s->setPosition(100, 100);
    s->setColor({10, 20, 30});
    s->setOpacity(128);
    s->setContentSize(Size(400, 400));  // does not stretch the quad
    // With the anchor in the corner the content size has no effect on where the quad starts: it
    // runs from (100, 100) to (140, 120). A quad stretched to the content size would end at (500,
    // 500).
    s->setAnchorPoint(Vec2(0, 0));
    draw(r);
    ASSERT_EQ(r.draws.size(), 1u);
    const auto& d = r.draws[0];
    EXPECT_EQ(d.texture, nullptr);
    EXPECT_EQ(d.blend, BlendMode::Normal);
    ASSERT_EQ(d.vertices.size(), 4u);
    for (const Vertex& v : d.vertices) EXPECT_EQ(v.color, Color4B(10, 20, 30, 128));
    expectNear(d.vertices[0].pos, Vec2(100, 100));
    expectNear(d.vertices[3].pos, Vec2(140, 120));
    // Two triangles that share the four corners.
    EXPECT_EQ(d.indices.size(), 6u);

    s->setOpacity(0);
    draw(r);
    EXPECT_TRUE(r.draws.empty()) << "fully transparent draws nothing";
}

TEST_F(CoreScene, TexturedSpriteMapsItsRectAndFlips) {
    RefPtr<Texture2D> tex(picture(100, 50));
    // The rectangle is in pixels from the top left of the picture. It covers 25 to 75 of 100
    // across and 10 to 30 of 50 down, so u runs from 0.25 to 0.75 and v from 0.2 at the top to 0.6
    // at the bottom. A flip swaps the two ends of one axis and leaves the corners where they are.
    Sprite* s = Sprite::createWithTexture(tex.get(), Rect(25, 10, 50, 20));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(50, 20));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    scene_->addChild(s);
    s->setBlendMode(BlendMode::Additive);
    struct Case {
        bool flipX, flipY;
        Vec2 bottomLeftUV, topRightUV;
    } cases[] = {
        {false, false, {0.25f, 0.6f}, {0.75f, 0.2f}},
        {true, false, {0.75f, 0.6f}, {0.25f, 0.2f}},
        {false, true, {0.25f, 0.2f}, {0.75f, 0.6f}},
    };
    for (const Case& c : cases) {
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        RecordingRenderer r;
        draw(r);
        ASSERT_EQ(r.draws.size(), 1u);
        EXPECT_EQ(r.draws[0].texture, tex.get());
        EXPECT_EQ(r.draws[0].blend, BlendMode::Additive);
        expectNear(r.draws[0].vertices[0].uv, c.bottomLeftUV);
        expectNear(r.draws[0].vertices[3].uv, c.topRightUV);
    }
    // A new texture takes its whole picture.
    RefPtr<Texture2D> other(picture(8, 4));
    s->setTexture(other.get());
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 8, 4));
    EXPECT_EQ(s->getContentSize(), Size(8, 4));
}

// A subclass that keeps its picture rectangle equal to its size.
class SizedBox : public Sprite {
public:
    static SizedBox* create() { return createObject<SizedBox>(); }
    // setTextureRect() also changes the content size. If it did so through this override, the two
    // would call each other without end, so it must set the size in another way. The test below
    // comes in from both sides.
    void setContentSize(const Size& size) override {
        Sprite::setContentSize(size);
        setTextureRect(Rect(Vec2(), size));
    }
};

TEST_F(CoreScene, TextureRectAndAnOverriddenContentSizeDoNotRecurse) {
    SizedBox* b = SizedBox::create();
    b->setContentSize(Size(30, 12));
    EXPECT_EQ(b->getTextureRect(), Rect(0, 0, 30, 12));
    b->setTextureRect(Rect(0, 0, 5, 6));
    EXPECT_EQ(b->getContentSize(), Size(5, 6));
}

// ---- progress timers ----

TEST_F(CoreScene, ProgressTimerFillShapes) {
    struct Case {
        const char* what;
        ProgressTimer::Type type;
        Vec2 midpoint, rate;
        bool reverse;
        float percent;
        // Corners as fractions of the picture, with (0, 0) at the bottom left. A bar fills only
        // along the axes where the rate is 1 and keeps its full extent on the others. It grows out
        // of the midpoint: 50 percent from the centre reaches 0.25 to each side, 0.25 to 0.75. A
        // radial fill starts at the midpoint, goes to noon and then round the edge. An eighth of a
        // turn ends right on the corner (1, 1), which must appear only once; a full turn comes
        // back to noon to close the shape.
        std::vector<Vec2> polygon;
    } cases[] = {
        {"bar from the left", ProgressTimer::Type::Bar, {0, 0.5f}, {1, 0}, false, 25, {{0, 0}, {0.25f, 0}, {0.25f, 1}, {0, 1}}},
        {"bar from the right", ProgressTimer::Type::Bar, {1, 0.5f}, {1, 0}, false, 25, {{0.75f, 0}, {1, 0}, {1, 1}, {0.75f, 1}}},
        {"bar reversed grows from the other edge", ProgressTimer::Type::Bar, {0, 0.5f}, {1, 0}, true, 25, {{0.75f, 0}, {1, 0}, {1, 1}, {0.75f, 1}}},
        {"bar up from the bottom", ProgressTimer::Type::Bar, {0.5f, 0}, {0, 1}, false, 40, {{0, 0}, {1, 0}, {1, 0.4f}, {0, 0.4f}}},
        {"bar from the centre both ways", ProgressTimer::Type::Bar, {0.5f, 0.5f}, {1, 1}, false, 50, {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}}},
        {"empty", ProgressTimer::Type::Bar, {0, 0}, {1, 0}, false, 0, {}},
        {"radial quarter, clockwise from noon", ProgressTimer::Type::Radial, {0.5f, 0.5f}, {1, 1}, false, 25, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}}},
        {"radial quarter reversed", ProgressTimer::Type::Radial, {0.5f, 0.5f}, {1, 1}, true, 25, {{0.5f, 0.5f}, {0.5f, 1}, {0, 1}, {0, 0.5f}}},
        {"radial half", ProgressTimer::Type::Radial, {0.5f, 0.5f}, {1, 1}, false, 50, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}}},
        {"radial eighth", ProgressTimer::Type::Radial, {0.5f, 0.5f}, {1, 1}, false, 12.5f, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}}},
        {"radial full", ProgressTimer::Type::Radial, {0.5f, 0.5f}, {1, 1}, false, 100, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5f, 1}}},
        {"radial empty", ProgressTimer::Type::Radial, {0.5f, 0.5f}, {1, 1}, false, 0, {}},
        {"percent clamps above 100", ProgressTimer::Type::Bar, {0, 0}, {1, 0}, false, 150, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    };
    RefPtr<Texture2D> tex(picture(40, 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<ProgressTimer> timer(ProgressTimer::create(Sprite::createWithTexture(tex.get())));
        timer->setType(c.type);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percent);
        // The buffer is sized by the class's own limit, which must have room for the largest
        // shape, the full radial one with its seven points.
        Vec2 points[ProgressTimer::kMaxPoints];
        const int n = timer->getFillPolygon(points);
        // Stops on a different count, because the loop below reads the expected corners by the
        // same index.
        ASSERT_EQ(n, int(c.polygon.size()));
        for (int i = 0; i < n; ++i) expectNear(points[i], c.polygon[i]);
    }
}

TEST_F(CoreScene, ProgressTimerDrawsItsSpritesPictureTintedByBoth) {
    RefPtr<Texture2D> tex(picture(40, 20));
    Sprite* inner = Sprite::createWithTexture(tex.get());
    inner->setColor({255, 0, 128});
    ProgressTimer* timer = ProgressTimer::create(inner);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    EXPECT_EQ(timer->getContentSize(), Size(40, 20));
    timer->setAnchorPoint(Vec2(0, 0));
    timer->setOpacity(51);
    timer->setType(ProgressTimer::Type::Bar);
    timer->setMidpoint(Vec2(0, 0));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(50);
    scene_->addChild(timer);
    RecordingRenderer r;
    draw(r);
    ASSERT_EQ(r.draws.size(), 1u);
    const auto& d = r.draws[0];
    EXPECT_EQ(d.texture, tex.get());
    ASSERT_EQ(d.vertices.size(), 4u);
    EXPECT_EQ(d.indices.size(), 6u);
    // The colour comes from the inner sprite and the opacity from the timer: white times {255, 0,
    // 128}, with alpha 51 over the sprite's full 255.
    EXPECT_EQ(d.vertices[0].color, Color4B(255, 0, 128, 51));
    // The corners come in the order of the fill polygon: 0 is the bottom left, 2 the top right.
    // Half of a 40 by 20 picture ends at x = 20 and keeps the full height.
    expectNear(d.vertices[2].pos, Vec2(20, 20));  // the fill's top-right corner
    expectNear(d.vertices[2].uv, Vec2(0.5f, 0));  // half the picture, top edge
    expectNear(d.vertices[0].uv, Vec2(0, 1));
}

// ---- nine-slice ----

TEST_F(CoreScene, NineSliceKeepsCornersAndShrinksCapsThatDoNotFit) {
    RefPtr<Texture2D> tex(picture(30, 30));
    NineSliceSprite* s = NineSliceSprite::createWithTexture(tex.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getCapInsets(), Rect(10, 10, 10, 10)) << "default: the middle third";
    EXPECT_EQ(s->getPreferredSize(), Size(30, 30));
    s->setCapInsets(Rect(5, 8, 20, 12));  // left 5, right 5, top 8, bottom 10
    // The height of 9 is half of the 18 the caps need, so both shrink by half: the bottom from 10
    // to 5 and the top from 8 to 4. The rows then lie at 0, 5, 5 and 9, and the middle row has no
    // height. The width has room to spare, so the side caps stay at 5.
    s->setPreferredSize(Size(100, 9));    // too low for top + bottom = 18
    float xs[4], ys[4], us[4], vs[4];
    s->getGrid(xs, ys, us, vs);
    const float ex[4] = {0, 5, 95, 100}, ey[4] = {0, 5, 5, 9};
    // The picture coordinates come from the uncut insets, so shrunk caps show their whole part of
    // the picture, only smaller. Rows go from the bottom up while v counts from the top, so the
    // bottom cap of 10 gives v = 20 / 30.
    const float eu[4] = {0, 5.f / 30, 25.f / 30, 1}, ev[4] = {1, 20.f / 30, 8.f / 30, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(xs[i], ex[i], 1e-4) << i;
        EXPECT_NEAR(ys[i], ey[i], 1e-4) << i;
        EXPECT_NEAR(us[i], eu[i], 1e-4) << i;
        EXPECT_NEAR(vs[i], ev[i], 1e-4) << i;
    }
    s->setAnchorPoint(Vec2(0, 0));
    s->setColor({252, 178, 43});
    scene_->addChild(s);
    RecordingRenderer r;
    draw(r);
    ASSERT_EQ(r.draws.size(), 1u);
    // A grid of 4 by 4 shared corners. Its nine cells take six indices each, 54 in all, and the
    // flat middle row is not left out.
    EXPECT_EQ(r.draws[0].vertices.size(), 16u);
    EXPECT_EQ(r.draws[0].indices.size(), 54u) << "nine quads";
    EXPECT_EQ(r.draws[0].vertices[5].color, Color4B(252, 178, 43, 255));
    expectNear(r.draws[0].vertices[15].pos, Vec2(100, 9));
}

// ---- clipping ----

TEST_F(CoreScene, ClippingNodeClipsChildrenToTheStencilsWorldBox) {
    Sprite* stencil = Sprite::create();
    stencil->setTextureRect(Rect(0, 0, 50, 30));
    stencil->setAnchorPoint(Vec2(0, 0));
    stencil->setPosition(5, 5);
    ClippingNode* clip = ClippingNode::create(stencil);
    // The threshold is set, yet the clip must still come out as the stencil's plain box.
    clip->setAlphaThreshold(0.05f);
    clip->setPosition(100, 200);
    clip->setScale(2);
    scene_->addChild(clip);
    clip->addChild(box({1, 0, 0}));
    scene_->addChild(box({2, 0, 0}));

    RecordingRenderer r;
    draw(r);
    ASSERT_EQ(r.draws.size(), 2u) << "the stencil itself is not drawn";
    ASSERT_EQ(r.draws[0].clips.size(), 1u);
    // The stencil lies inside the node, so the node's place and scale apply to it: 100 + 2 * 5 =
    // 110 and 200 + 2 * 5 = 210, with 50 by 30 doubled to 100 by 60.
    expectNear(r.draws[0].clips[0], Rect(110, 210, 100, 60));
    EXPECT_TRUE(r.draws[1].clips.empty()) << "siblings after the clipping node are not clipped";

    clip->setStencil(nullptr);
    draw(r);
    ASSERT_EQ(r.draws.size(), 2u);
    EXPECT_TRUE(r.draws[0].clips.empty()) << "no stencil, no clip";
}

} // namespace
} // namespace ve::coretest
