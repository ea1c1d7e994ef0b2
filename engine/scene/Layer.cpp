/*
 * Sizes a node to the window and ties an optional key listener to it. setKeyboardEnabled creates
 * and drops the listener, and the destructor unregisters one that is still active.
 */
#include "engine/scene/Layer.h"

#include "engine/base/Director.h"

namespace ve {

Layer* Layer::create() { return createObject<Layer>(); }

// Screens fade their backdrop and their content separately.
Layer::Layer() { cascadeOpacity_ = false; }

Layer::~Layer() {
    if (keyListener_ && keyListener_->isRegistered())
        Director::getInstance()->getEventDispatcher()->removeEventListener(keyListener_.get());
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setKeyboardEnabled(bool enabled) {
    // Asks for registration, not just a pointer: after cleanup dropped the listener, enabling
    // again builds a new one.
    if (enabled == isKeyboardEnabled()) return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (enabled) {
        keyListener_.reset(EventListenerKeyboard::create());
        // Captures a bare this, so the registration must end before the layer does.
        keyListener_->onKeyReleased = [this](KeyCode key) { onKeyReleased(key); };
        dispatcher->addEventListenerWithSceneGraphPriority(keyListener_.get(), this);
    } else {
        dispatcher->removeEventListener(keyListener_.get());
        keyListener_.reset();
    }
}

} // namespace ve
