#pragma once
// A running root node and helpers to step the director's action manager.
#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/scene/Node.h"
#include "support/ServiceFixture.h"

namespace ve::testing {

class ActionsTest : public velvo_test::EngineServicesTest {
protected:
    void SetUp() override {
        velvo_test::EngineServicesTest::SetUp();
        root_ = Node::create();
        root_->onEnter();
    }
    void TearDown() override {
        root_->onExit();
        root_->cleanup();
        root_.reset();
        velvo_test::EngineServicesTest::TearDown();
    }

    static ActionManager& manager() { return *Director::getInstance()->getActionManager(); }
    static void step(float dt) { manager().update(dt); }
    // Steps in frames of dt until `seconds` have passed.
    static void advance(float seconds, float dt = 1.0f / 60.0f) {
        for (int frames = int(seconds / dt + 0.5f); frames > 0; --frames) step(dt);
    }
    // Drops the creation references, so that the manager and the scene graph
    // hold the only ones (a fault in releasing then frees for real).
    static void dropCreationReferences() { AutoreleasePool::current().drain(); }
    // A running child of the root.
    Node* child(Node* parent = nullptr) {
        Node* n = Node::create();
        (parent ? parent : root_.get())->addChild(n);
        return n;
    }

    RefPtr<Node> root_;
};

} // namespace ve::testing
