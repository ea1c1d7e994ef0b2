/*
 * Delivers touches, keys and wheel turns to the registered listeners. Each delivery asks ordered()
 * for a sorted, retained snapshot, rechecks each listener before calling it, since earlier
 * handlers may have changed things, and hands the snapshot to releaseAll(). A touch that begins
 * leaves its id in the claimed_ list of the listeners that accept it, and dispatchClaimed() routes
 * the later phases by those ids. touches_ keeps the fingers that are down, which supplies the
 * previous and start points.
 */
#include "engine/base/EventDispatcher.h"

#include <algorithm>
#include <cassert>

#include "engine/base/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace ve {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() { return createObject<EventListenerTouchOneByOne>(); }

EventListenerKeyboard* EventListenerKeyboard::create() { return createObject<EventListenerKeyboard>(); }

EventListenerMouseWheel* EventListenerMouseWheel::create() { return createObject<EventListenerMouseWheel>(); }

// A listener held elsewhere outlives the dispatcher, so its registration and node pointer are
// reset before the reference is dropped.
EventDispatcher::~EventDispatcher() {
    for (EventListener* l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
        l->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && !listener->registered_ && "listener missing, node missing or added twice");
    listener->retain();
    listener->node_ = node;
    // Priority 0 marks a listener as bound to a node, which ordered() relies on when it ranks.
    // That is why the fixed variant refuses 0.
    listener->fixedPriority_ = 0;
    listener->registered_ = true;
    // Must stay in step with the decrement in removeEventListener():
    // removeEventListenersForTarget() trusts a count of 0 and skips its search.
    ++node->listenerCount_;
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener && !listener->registered_ && priority != 0 && "listener missing, added twice or priority 0");
    listener->retain();
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->registered_ = true;
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    if (listener->node_) --listener->node_->listenerCount_;
    listener->node_ = nullptr;
    listener->registered_ = false;
    // Without its claims the listener is passed over by a dispatchClaimed() already under way, and
    // it starts fresh if it is added again.
    if (auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(listener)) touch->claimed_.clear();
    // Comes last because this may be the final reference; the listener must not be touched
    // afterwards.
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node || node->listenerCount_ == 0) return;
    // Going backwards, a removal shifts only entries already visited. The bounds check in the loop
    // covers a removal that shrinks the list by more than one.
    for (std::size_t i = listeners_.size(); i-- > 0;) {
        if (i < listeners_.size() && listeners_[i]->node_ == node) removeEventListener(listeners_[i]);
    }
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) removeEventListener(listeners_.back());
    // Fingers still down are forgotten, so their later moves and ends find no record and are
    // dropped.
    touches_.clear();
}

// Numbers every node of the running scene reachable through visible parents in
// drawing order (what visit() draws later gets a higher number). A listener's
// node that this walk did not reach is hidden or off-stage.
void EventDispatcher::stampRunningScene() {
    // Raised even when no scene runs, so that stamps from earlier walks no longer match.
    ++walkSerial_;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    unsigned counter = 0;
    const unsigned serial = walkSerial_;
    auto walk = [&](auto& self, Node* n) -> void {
        if (!n->isVisible()) return;
        const auto& children = n->getChildren();
        std::size_t i = 0;
        // Children with a negative z order are numbered before their parent and the rest after it,
        // which needs the children sorted by z order. A node with children at -1 and 1 gives the
        // numbers 0, 1 for the node itself, and 2.
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) self(self, children[i]);
        n->eventStamp_ = serial;
        n->eventOrder_ = counter++;
        for (; i < children.size(); ++i) self(self, children[i]);
    };
    walk(walk, scene);
}

template <class L, class Pred>
std::vector<L*> EventDispatcher::ordered(bool reachableOnly, Pred&& wanted) {
    bool anyBound = false;
    for (EventListener* l : listeners_) anyBound = anyBound || l->node_;
    // The tree walk is skipped when every listener has a fixed priority, as none of them needs a
    // drawing order.
    if (anyBound) stampRunningScene();

    std::vector<L*> result;
    for (EventListener* l : listeners_) {
        auto* typed = dynamic_cast<L*>(l);
        if (!typed || !l->enabled_ || !wanted(*typed)) continue;
        if (l->node_ && !l->node_->isRunning()) continue;
        if (reachableOnly && l->node_ && l->node_->eventStamp_ != walkSerial_) continue;
        result.push_back(typed);
    }
    // Negative fixed priorities first, then bound listeners from the topmost
    // node down, then positive fixed priorities; ties keep registration order.
    auto rank = [](const EventListener* l) {
        if (l->fixedPriority_ < 0) return 0;
        return l->fixedPriority_ == 0 ? 1 : 2;
    };
    std::stable_sort(result.begin(), result.end(), [&](const L* x, const L* y) {
        const int rx = rank(x), ry = rank(y);
        if (rx != ry) return rx < ry;
        // The higher number was drawn later and lies on top, so it hears the event first.
        if (rx == 1) return x->node_->eventOrder_ > y->node_->eventOrder_;
        return x->fixedPriority_ < y->fixedPriority_;
    });
    // Each caller must pass the result to releaseAll(), or these references leak.
    for (L* l : result) l->retain();
    return result;
}

namespace {

template <class L>
void releaseAll(const std::vector<L*>& listeners) {
    for (L* l : listeners) l->release();
}

constexpr auto kAny = [](const auto&) { return true; };

} // namespace

Touch* EventDispatcher::findTouch(int id) {
    // The pointer leads into touches_ and is invalid once that vector grows or erases.
    for (Touch& t : touches_)
        if (t.id_ == id) return &t;
    return nullptr;
}

void EventDispatcher::dispatchTouchBegan(int id, Vec2 location) {
    observe(InputEvent::Kind::Down, id, location);
    Touch* record = findTouch(id);
    if (!record) {
        touches_.push_back(Touch{});
        record = &touches_.back();
    }
    record->id_ = id;
    // All three points start equal, so the delta of a new touch is zero. A second began for the
    // same id reuses the record and restarts it here.
    record->location_ = record->previous_ = record->start_ = location;
    // Handlers get their own copy: a nested dispatch may move touches_.
    Touch touch = *record;

    // Claims left from an earlier touch with this id are dropped, even while dispatch is off;
    // otherwise their listeners would hear the moves of a touch they never accepted.
    for (EventListener* l : listeners_) {
        if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) std::erase(t->claimed_, id);
    }
    if (!enabled_) return;

    const auto listeners = ordered<EventListenerTouchOneByOne>(true, kAny);
    for (EventListenerTouchOneByOne* l : listeners) {
        if (!l->registered_ || !l->enabled_ || !l->onTouchBegan) continue;
        if (l->node_ && !l->node_->isRunning()) continue;
        if (l->onTouchBegan(&touch)) {
            // The handler may have removed its own listener, which must not gain a claim after
            // removal cleared them.
            if (l->registered_) l->claimed_.push_back(id);
            if (l->swallow_) break;
        }
    }
    releaseAll(listeners);
}

void EventDispatcher::dispatchClaimed(int id, Vec2 location,
                                      std::function<void(Touch*)> EventListenerTouchOneByOne::*handler,
                                      bool finished) {
    Touch* record = findTouch(id);
    if (!record) return;
    // A touch at (10, 10) that moves to (14, 10) reports a delta of (4, 0). This is updated even
    // while dispatch is off, so the next delta delivered covers only the last step.
    record->previous_ = record->location_;
    record->location_ = location;
    Touch touch = *record;
    // Erased after the copy, as record dangles from here on, and before the handlers run, so a
    // nested dispatch no longer finds the finished touch.
    if (finished) std::erase_if(touches_, [id](const Touch& t) { return t.id_ == id; });

    if (!enabled_) return;
    // Every claimer hears the rest of its touch, even if its node was hidden
    // meanwhile (a button must see its finger lift).
    auto claims = [id](const EventListenerTouchOneByOne& l) {
        return std::find(l.claimed_.begin(), l.claimed_.end(), id) != l.claimed_.end();
    };
    const auto listeners = ordered<EventListenerTouchOneByOne>(false, claims);
    for (EventListenerTouchOneByOne* l : listeners) {
        // Claims are checked again because an earlier handler may have removed this listener or
        // finished the same touch in a nested dispatch.
        if (!l->registered_ || !claims(*l)) continue;
        // The claim goes before the handler is called, and also when the listener is disabled and
        // hears nothing.
        if (finished) std::erase(l->claimed_, id);
        if (l->enabled_ && l->*handler) (l->*handler)(&touch);
    }
    releaseAll(listeners);
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 location) {
    observe(InputEvent::Kind::Move, id, location);
    dispatchClaimed(id, location, &EventListenerTouchOneByOne::onTouchMoved, false);
}

void EventDispatcher::dispatchTouchEnded(int id, Vec2 location) {
    observe(InputEvent::Kind::Up, id, location);
    dispatchClaimed(id, location, &EventListenerTouchOneByOne::onTouchEnded, true);
}

void EventDispatcher::dispatchTouchCancelled(int id, Vec2 location) {
    dispatchClaimed(id, location, &EventListenerTouchOneByOne::onTouchCancelled, true);
}

void EventDispatcher::dispatchKey(KeyCode key) {
    if (key == KeyCode::Back) observe(InputEvent::Kind::Back, 0, Vec2());
    if (!enabled_) return;
    const auto listeners = ordered<EventListenerKeyboard>(true, kAny);
    // A key cannot be consumed: each listener in the snapshot that is still registered and enabled
    // hears it.
    for (EventListenerKeyboard* l : listeners) {
        if (l->registered_ && l->enabled_ && l->onKeyReleased) l->onKeyReleased(key);
    }
    releaseAll(listeners);
}

void EventDispatcher::dispatchMouseWheel(Vec2 location, Vec2 notches) {
    if (!enabled_) return;
    const auto listeners = ordered<EventListenerMouseWheel>(true, kAny);
    for (EventListenerMouseWheel* l : listeners) {
        if (!l->registered_ || !l->enabled_ || !l->onScroll) continue;
        if (l->node_ && !l->node_->isRunning()) continue;
        if (l->onScroll(location, notches)) break;
    }
    releaseAll(listeners);
}

// Passes through the public entry points, so the input observer hears these events too. Touches
// use id 0, the only finger it listens to.
void EventDispatcher::dispatch(const InputEvent& event) {
    switch (event.kind) {
    case InputEvent::Kind::Down: dispatchTouchBegan(0, event.point); return;
    case InputEvent::Kind::Move: dispatchTouchMoved(0, event.point); return;
    case InputEvent::Kind::Up: dispatchTouchEnded(0, event.point); return;
    case InputEvent::Kind::Back: dispatchKey(KeyCode::Back); return;
    }
}

} // namespace ve
