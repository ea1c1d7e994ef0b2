#pragma once
// Touch and key events. One-by-one touch listeners bound to a node are tried in
// scene-graph order, the topmost drawn first; a listener that swallows a touch
// it claimed (began returned true) keeps it from every listener below.
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace ve {

class Node;

class Touch {
public:
    int getId() const { return id_; }
    // World points (design units, y up).
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    int id_ = 0;
    Vec2 location_, previous_, start_;
};

class EventListener : public Ref {
public:
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    // True between adding it to the dispatcher and its removal.
    bool isRegistered() const { return registered_; }

protected:
    friend class EventDispatcher;
    bool enabled_ = true;
    Node* node_ = nullptr;      // not retained; removed when the node cleans up
    int fixedPriority_ = 0;     // 0 = scene-graph order
    bool registered_ = false;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;
};

// The mouse wheel of the desktop player (phones have none). Notches: y > 0 is
// the wheel turned away from the user, x > 0 tilted to the right; smooth wheels
// and touchpads give fractions.
class EventListenerMouseWheel : public EventListener {
public:
    static EventListenerMouseWheel* create();
    bool init() { return true; }
    // `location`: the pointer in world points. Returning true consumes the
    // event: listeners below hear nothing of it.
    std::function<bool(Vec2 location, Vec2 notches)> onScroll;
};

enum class KeyCode { Back, Other };

// One input as the platform hands it over: a touch of the first finger
// (id 0) going down, moving or up at a world point, or the back key.
struct InputEvent {
    enum class Kind { Down, Move, Up, Back };
    Kind kind = Kind::Down;
    Vec2 point;  // world points; unused for Back
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    bool init() { return true; }
    std::function<void(KeyCode)> onKeyReleased;
};

class EventDispatcher {
public:
    // Bound to `node`: active while the node is running and visible through its
    // ancestors, removed when the node is cleaned up. Retains the listener.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Not bound to a node; lower priority values first. Must not be 0.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    // Every listener, bound or fixed (Director::end).
    void removeAllEventListeners();

    // Switching dispatch off delivers nothing until it is switched back on.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Input from the platform shell / tests (world points).
    void dispatchTouchBegan(int id, Vec2 location);
    void dispatchTouchMoved(int id, Vec2 location);
    void dispatchTouchEnded(int id, Vec2 location);
    void dispatchTouchCancelled(int id, Vec2 location);
    void dispatchKey(KeyCode key);
    // Heard in the touch order (topmost node first) until a listener consumes it.
    void dispatchMouseWheel(Vec2 location, Vec2 notches);

    // The same, for one InputEvent.
    void dispatch(const InputEvent& event);

    // Hears every touch of the first finger (began, moved, ended) and every
    // back key handed to the dispatcher, before they are delivered and even
    // while dispatch is off: what the game was given, as a recording needs
    // it. Other fingers, cancellations and other keys are not heard. Empty
    // to stop. The observer must not dispatch.
    void setInputObserver(std::function<void(const InputEvent&)> observer) { observer_ = std::move(observer); }

    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

private:
    // The enabled listeners of kind L on running nodes (or unbound) that
    // `wanted` accepts, in the order they hear an event, each retained by the
    // caller until the dispatch ends (so removal during dispatch is safe).
    // reachableOnly also skips nodes hidden through an ancestor.
    template <class L, class Pred>
    std::vector<L*> ordered(bool reachableOnly, Pred&& wanted);
    void stampRunningScene();
    Touch* findTouch(int id);
    void dispatchClaimed(int id, Vec2 location, std::function<void(Touch*)> EventListenerTouchOneByOne::*handler,
                         bool finished);

    std::vector<EventListener*> listeners_;  // retained, in order of registration
    bool enabled_ = true;
    unsigned walkSerial_ = 0;
    std::vector<Touch> touches_;             // fingers down
    std::function<void(const InputEvent&)> observer_;
    void observe(InputEvent::Kind kind, int id, Vec2 location) {
        if (observer_ && id == 0) observer_(InputEvent{kind, location});
    }
};

// A one-by-one listener bound to `target` at its scene-graph priority, which
// swallows the touches it claims and hands each phase to the target's own
// onTouchBegan / onTouchMoved / onTouchEnded / onTouchCancelled. The
// dispatcher retains it; it goes when the target is cleaned up.
template <class T>
EventListenerTouchOneByOne* forwardTouches(EventDispatcher& dispatcher, T* target) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [target](Touch* t) { return target->onTouchBegan(t); };
    listener->onTouchMoved = [target](Touch* t) { target->onTouchMoved(t); };
    listener->onTouchEnded = [target](Touch* t) { target->onTouchEnded(t); };
    listener->onTouchCancelled = [target](Touch* t) { target->onTouchCancelled(t); };
    dispatcher.addEventListenerWithSceneGraphPriority(listener, target);
    return listener;
}

} // namespace ve
