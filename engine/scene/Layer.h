#pragma once
// A full-screen node (content size = the director's win size, anchor (0, 0))
// with overridable touch and key handlers.
//
// Touch handlers are not connected by themselves: a subclass registers its own
// one-by-one listener and forwards to them (so it chooses swallowing and
// priority). setKeyboardEnabled connects onKeyReleased to the back key.
#include "engine/base/EventDispatcher.h"
#include "engine/scene/Node.h"

namespace ve {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    virtual bool onTouchBegan(Touch* touch) { return false; }
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}

    // Registers (or removes) a key listener bound to this layer at scene-graph
    // priority; it calls onKeyReleased.
    void setKeyboardEnabled(bool enabled);
    // False again once the layer was cleaned up (which drops its listeners).
    bool isKeyboardEnabled() const { return keyListener_ && keyListener_->isRegistered(); }
    virtual void onKeyReleased(KeyCode key) {}

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    Layer();
    ~Layer() override;

private:
    RefPtr<EventListenerKeyboard> keyListener_;
};

} // namespace ve
