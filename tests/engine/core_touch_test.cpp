// Touch and key dispatch: who hears a touch first, swallowing, switching
// dispatch off, and listeners coming and going during dispatch.
#include <gtest/gtest.h>

#include <string>

#include "core_fixture.h"
#include "engine/base/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace ve::coretest {
namespace {

// Feeds touches, keys and wheel turns straight into the director's dispatcher and checks who hears
// them and in what order. The listeners append short words to one shared string, and comparing the
// whole string also catches calls that should not have happened. Nodes go under the fixture's
// scene, since a listener tied to a node off stage hears nothing. Tests with several phases clear
// the string between them.
class CoreTouch : public CoreTest {
protected:
    EventDispatcher& events() { return *director()->getEventDispatcher(); }

    // A listener on `node` that notes "<name>" for began (answering `claim`),
    // "<name>m" for moved and "<name>e" for ended.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // Captures name and claim by value, because the closure outlives this call.
        l->onTouchBegan = [this, name, claim](Touch*) {
            heard += name + " ";
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*) { heard += name + "m "; };
        l->onTouchEnded = [this, name](Touch*) { heard += name + "e "; };
        // Without a node the listener is returned unregistered, so that the caller can add it with
        // a fixed priority.
        if (node) {
            events().addEventListenerWithSceneGraphPriority(l, node);
        }
        return l;
    }

    // Sends no move, so a claiming listener "n" adds "n ne " and a declining one just "n ". The
    // listeners made by listen don't look at the point, so its default has no effect on who
    // answers.
    void tap(Vec2 at = Vec2(5, 5)) {
        events().dispatchTouchBegan(1, at);
        events().dispatchTouchEnded(1, at);
    }

    std::string heard;
};

TEST_F(CoreTouch, TheTopmostDrawnNodeHearsFirst) {
    // Drawing order: back (z -1 under parent), parent, a, b (same z, later), top (z 5).
    Node* parent = Node::create();
    scene_->addChild(parent);
    Node* a = Node::create();
    Node* b = Node::create();
    Node* top = Node::create();
    Node* back = Node::create();
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(top, 5);
    parent->addChild(back, -1);
    // Registers in an order that differs from the expected one, so the result must come from the
    // drawing order. All of them decline, so the touch passes through to the last and no end is
    // heard.
    for (auto [node, name] : {std::pair{parent, "parent"}, {a, "a"}, {b, "b"}, {top, "top"}, {back, "back"}})
        listen(node, name, false, false);
    tap();
    EXPECT_EQ(heard, "top b a parent back ");

    heard.clear();
    parent->reorderChild(a, 0);  // a arrives again: now above b
    tap();
    EXPECT_EQ(heard, "top a b parent back ");
}

TEST_F(CoreTouch, ASwallowedTouchNeverReachesBelowAndOnlyClaimersHearTheRest) {
    Node* below = Node::create();
    Node* middle = Node::create();
    Node* above = Node::create();
    scene_->addChild(below);
    scene_->addChild(middle);
    scene_->addChild(above);
    listen(below, "below", true, false);
    listen(middle, "middle", true, true);
    listen(above, "above", true, false);  // claims but lets it through
    events().dispatchTouchBegan(1, Vec2(1, 1));
    events().dispatchTouchMoved(1, Vec2(2, 2));
    events().dispatchTouchEnded(1, Vec2(3, 3));
    // "middle" swallows the touch, so "below" hears no beginning and therefore no move or end
    // either. "above" claimed without swallowing, so both claimers get the rest, in the same order
    // as the beginning.
    EXPECT_EQ(heard, "above middle abovem middlem abovee middlee ");

    // A listener that declines (began answers false) swallows nothing.
    heard.clear();
    Node* decliner = Node::create();
    scene_->addChild(decliner);
    // Added last and so on top. It asks to swallow, but that counts only together with a claim, so
    // the touch goes on to "above" and "middle".
    listen(decliner, "decliner", false, true);
    tap();
    EXPECT_EQ(heard, "decliner above middle abovee middlee ");
}

TEST_F(CoreTouch, SwitchedOffDispatchDeliversNothingUntilSwitchedOn) {
    Node* node = Node::create();
    scene_->addChild(node);
    listen(node, "n", true, true);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode) { heard += "key "; };
    events().addEventListenerWithSceneGraphPriority(keys, node);

    events().setEnabled(false);
    tap();
    events().dispatchKey(KeyCode::Back);
    // This finger goes down while dispatch is off and is lifted after it is on again, so its end
    // arrives with no claimer to take it.
    events().dispatchTouchBegan(2, Vec2());
    events().setEnabled(true);
    events().dispatchTouchEnded(2, Vec2());  // its beginning was never delivered
    EXPECT_EQ(heard, "");
    // A fresh tap and key press are heard in full, so the time switched off leaves nothing behind.
    tap();
    events().dispatchKey(KeyCode::Back);
    EXPECT_EQ(heard, "n ne key ");
}

TEST_F(CoreTouch, HiddenOrOffStageNodesHearNothing) {
    Node* parent = Node::create();
    scene_->addChild(parent);
    Node* child = Node::create();
    parent->addChild(child);
    listen(child, "child", true, true);
    // This node gets no parent, so the test holds the reference that keeps it alive.
    RefPtr<Node> loose(Node::create());
    listen(loose.get(), "loose", true, true);
    auto* disabled = listen(parent, "disabled", true, true);
    disabled->setEnabled(false);

    parent->setVisible(false);
    tap();
    EXPECT_EQ(heard, "") << "hidden through an ancestor, not on stage, or disabled";
    parent->setVisible(true);
    tap();
    // With the parent shown again, "loose" is still off stage and "disabled" still switched off,
    // so "child" alone answers.
    EXPECT_EQ(heard, "child childe ");
}

TEST_F(CoreTouch, ClaimerHearsTheEndEvenIfHiddenMeanwhile) {
    Sprite* button = Sprite::create();
    scene_->addChild(button);
    listen(button, "button", true, true);
    events().dispatchTouchBegan(1, Vec2());
    // Visibility matters when a touch begins; from then on the claim decides. Otherwise a button
    // hidden while pressed would not learn of the release and could stay in its pressed state.
    button->setVisible(false);
    events().dispatchTouchEnded(1, Vec2());
    EXPECT_EQ(heard, "button buttone ");
}

TEST_F(CoreTouch, FixedPrioritiesSurroundTheSceneGraph) {
    Node* node = Node::create();
    scene_->addChild(node);
    listen(node, "graph", false, false);
    // The three fixed listeners are made and added from last to first in the expected order, so
    // priority and not arrival decides: negative values go before the scene graph, lowest first,
    // and positive ones after it.
    auto* late = listen(nullptr, "late", false, false);
    auto* early = listen(nullptr, "early", false, false);
    auto* earliest = listen(nullptr, "earliest", false, false);
    events().addEventListenerWithFixedPriority(late, 10);
    events().addEventListenerWithFixedPriority(early, -1);
    events().addEventListenerWithFixedPriority(earliest, -5);
    tap();
    EXPECT_EQ(heard, "earliest early graph late ");
}

TEST_F(CoreTouch, TouchKeepsItsStartAndPreviousLocations) {
    Node* node = Node::create();
    scene_->addChild(node);
    auto* l = EventListenerTouchOneByOne::create();
    Vec2 start, previous, location;
    // Must claim the touch, or the moves below would not be delivered.
    l->onTouchBegan = [](Touch*) { return true; };
    l->onTouchMoved = [&](Touch* t) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        location = t->getLocation();
    };
    events().addEventListenerWithSceneGraphPriority(l, node);
    events().dispatchTouchBegan(3, Vec2(10, 10));
    events().dispatchTouchMoved(3, Vec2(12, 15));
    events().dispatchTouchMoved(3, Vec2(20, 25));
    // Each move overwrites the three values, so these checks see the second move: its previous
    // point is that of the first move, not the start.
    EXPECT_EQ(start, Vec2(10, 10));
    EXPECT_EQ(previous, Vec2(12, 15));
    EXPECT_EQ(location, Vec2(20, 25));
    events().dispatchTouchEnded(3, Vec2(20, 25));
}

TEST_F(CoreTouch, ListenersAddedOrRemovedDuringDispatchAreSafe) {
    Node* upper = Node::create();
    Node* lower = Node::create();
    scene_->addChild(lower);
    scene_->addChild(upper);
    auto* lowerListener = listen(lower, "lower", true, false);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*) {
        heard += "upper ";
        // Removes the one below (which would hear next), its own node's
        // listener (itself) and adds a new one: none of it disturbs this pass.
        events().removeEventListener(lowerListener);
        upper->removeFromParent();
        // Runs after the listener's own node has been removed, yet still reads the closure's
        // captures, so the dispatcher has to keep a removed listener alive until its call-back
        // returns.
        listen(scene_, "added", true, false);
        return true;
    };
    events().addEventListenerWithSceneGraphPriority(l, upper);
    tap();
    // "upper" claimed the touch but lost its listener during the beginning, so no "uppere"
    // follows. "added" joined too late for this beginning and so gets no end for it either.
    EXPECT_EQ(heard, "upper ");
    heard.clear();
    tap();
    EXPECT_EQ(heard, "added addede ");
}

TEST_F(CoreTouch, CleanedUpNodesLoseTheirListeners) {
    Node* node = Node::create();
    scene_->addChild(node);
    auto* l = listen(node, "n", true, true);
    // Keeps the listener alive after the dispatcher lets go of it, so that its state can still be
    // read below.
    RefPtr<EventListener> held(l);
    // Holds the node between leaving the scene and being added again; the matching release comes
    // once the scene owns it once more.
    node->retain();
    node->removeFromParent();  // cleanup
    EXPECT_FALSE(held->isRegistered());
    EXPECT_EQ(held->getNode(), nullptr);
    scene_->addChild(node);
    node->release();
    // The node is back on stage, but adding it again does not restore the listener that the
    // cleanup removed.
    tap();
    EXPECT_EQ(heard, "");
}

// The back key reaches a layer's onKeyReleased while it is on stage.
class BackKeyLayer : public Layer {
public:
    static BackKeyLayer* create() { return createObject<BackKeyLayer>(); }
    void onKeyReleased(KeyCode key) override { keys += key == KeyCode::Back ? "back " : "other "; }
    std::string keys;
};

TEST_F(CoreTouch, BackKeyReachesKeyboardEnabledLayers) {
    BackKeyLayer* layer = BackKeyLayer::create();
    scene_->addChild(layer);
    events().dispatchKey(KeyCode::Back);
    // Being on stage is not enough: a layer hears keys only after keyboard input is switched on
    // for it.
    EXPECT_EQ(layer->keys, "");
    layer->setKeyboardEnabled(true);
    EXPECT_TRUE(layer->isKeyboardEnabled());
    events().dispatchKey(KeyCode::Back);
    events().dispatchKey(KeyCode::Other);
    layer->setKeyboardEnabled(false);
    events().dispatchKey(KeyCode::Back);
    // The third key came after keyboard input was switched off again, so it leaves no word.
    EXPECT_EQ(layer->keys, "back other ");
}

// The wheel goes to the topmost node first and stops at the first listener
// that takes it; hidden nodes and a switched-off dispatcher hear nothing.
TEST_F(CoreTouch, TheWheelReachesTheTopmostTakerOnly) {
    Node* below = Node::create();
    Node* above = Node::create();
    Node* hidden = Node::create();
    scene_->addChild(below);
    scene_->addChild(above);
    scene_->addChild(hidden);
    hidden->setVisible(false);
    auto wheel = [this](Node* node, const std::string& name, bool take) {
        auto* l = EventListenerMouseWheel::create();
        // Notes the x of the point and the y of the notches, enough to show that both arguments
        // arrive unchanged.
        l->onScroll = [this, name, take](Vec2 at, Vec2 notches) {
            heard += name + "(" + std::to_string(int(at.x)) + "," + std::to_string(int(notches.y)) + ") ";
            return take;
        };
        events().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    };
    wheel(below, "below", true);
    auto* top = wheel(above, "above", false);
    // Drawn on top and willing to take the wheel, so if hidden nodes were asked, it would stop the
    // others from hearing anything.
    wheel(hidden, "hidden", true);

    events().dispatchMouseWheel(Vec2(7, 0), Vec2(0, 2));
    // "above" declines, so the wheel goes on to "below" with the same values.
    EXPECT_EQ(heard, "above(7,2) below(7,2) ");

    heard.clear();
    // Swaps the call-back of a listener that is already registered. The comma expression appends
    // the word and then returns true, so "below" is no longer reached.
    top->onScroll = [this](Vec2, Vec2) { return heard += "taken ", true; };
    events().dispatchMouseWheel(Vec2(), Vec2(0, -1));
    EXPECT_EQ(heard, "taken ");

    heard.clear();
    events().setEnabled(false);
    events().dispatchMouseWheel(Vec2(), Vec2(0, 1));
    events().setEnabled(true);
    // The taker is still registered, so the silence comes from the switched-off dispatcher alone.
    EXPECT_EQ(heard, "");
}

} // namespace
} // namespace ve::coretest
