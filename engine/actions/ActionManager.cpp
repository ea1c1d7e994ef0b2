#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace ve {

namespace {

// Actions one target runs at once in a busy moment (a gun's recoil, turn and
// shells, a label's fade, scale and move), so that its list never grows.
constexpr std::size_t kActionRoom = 16;

// One target and its running actions, in the order they were added. A removed
// action leaves a null slot until the next compaction, so indices stay valid
// while update() walks the list and call-backs remove or add actions.
struct Element {
    Node* target = nullptr;
    std::vector<Action*> actions;
    bool paused = false;
};

} // namespace

struct ActionManager::Impl {
    // Stepping order is the order targets got their first action.
    std::vector<Element*> elements;
    // Elements whose target lost its last action; reused with their capacity.
    std::vector<Element*> spare;
    // Actions and targets waiting to be released once the lists are consistent.
    std::vector<Ref*> pendingRelease;
    std::vector<Ref*> releasing;
    bool updating = false;
    bool flushing = false;

    ~Impl() {
        for (Element* e : elements) delete e;
        for (Element* e : spare) delete e;
    }

    static Element* newElement() {
        auto* e = new Element;
        e->actions.reserve(kActionRoom);
        return e;
    }

    Element* find(const Node* target) const {
        for (Element* e : elements)
            if (e->target == target) return e;
        return nullptr;
    }

    Element* findOrAdd(Node* target, bool paused) {
        if (Element* e = find(target)) return e;
        Element* e;
        if (spare.empty()) {
            e = newElement();
        } else {
            e = spare.back();
            spare.pop_back();
        }
        e->target = target;
        e->paused = paused;
        target->retain();
        elements.push_back(e);
        return e;
    }

    // Stops the action in slot i and queues its release.
    void drop(Element* e, std::size_t i) {
        Action* action = e->actions[i];
        e->actions[i] = nullptr;
        action->stop();
        pendingRelease.push_back(action);
    }

    template <class Pred>
    std::size_t dropWhere(Element* e, Pred pred, bool firstOnly) {
        std::size_t dropped = 0;
        for (std::size_t i = 0; i < e->actions.size(); ++i) {
            Action* a = e->actions[i];
            if (!a || !pred(a)) continue;
            drop(e, i);
            ++dropped;
            if (firstOnly) break;
        }
        return dropped;
    }

    // Removes null slots and elements left without actions. Calls nothing
    // outside this class, so it is safe at any point between two steps.
    void compact() {
        std::size_t kept = 0;
        for (Element* e : elements) {
            auto& list = e->actions;
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
            if (list.empty()) {
                pendingRelease.push_back(e->target);
                e->target = nullptr;
                spare.push_back(e);
            } else {
                elements[kept++] = e;
            }
        }
        elements.resize(kept);
    }

    // Applies removals and releases what they freed. Releasing may run
    // destructors that call back into the manager; those calls only queue
    // more work, which the loop picks up.
    void flush() {
        if (updating || flushing) return;
        flushing = true;
        compact();
        while (!pendingRelease.empty()) {
            releasing.swap(pendingRelease);
            for (Ref* r : releasing) r->release();
            releasing.clear();
            compact();
        }
        flushing = false;
    }
};

// Room for the targets of a busy moment (smoke puffs, drops, labels, each
// with its own tweens), so that compacting after one never grows a list.
constexpr std::size_t kTargetRoom = 256;
// Targets' lists made at once: a node that starts its first action in a frame
// that makes nothing (a label popping up again) takes one of these.
constexpr std::size_t kSpareTargets = 64;

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {
    impl_->elements.reserve(kTargetRoom);
    impl_->spare.reserve(kTargetRoom);
    impl_->pendingRelease.reserve(kTargetRoom);
    impl_->releasing.reserve(kTargetRoom);
    for (std::size_t i = 0; i < kSpareTargets; ++i) impl_->spare.push_back(Impl::newElement());
}

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager: addAction without %s ignored", action ? "target" : "action");
        return;
    }
    if (action->getTarget()) {
        log("ActionManager: an action already running was added again; ignored");
        return;
    }
    action->retain();
    Element* e = impl_->findOrAdd(target, paused);
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    if (Element* e = impl_->find(action->getOriginalTarget())) {
        impl_->dropWhere(e, [action](Action* a) { return a == action; }, true);
        impl_->flush();
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Element* e = impl_->find(target)) {
        impl_->dropWhere(e, [tag](Action* a) { return a->getTag() == tag; }, true);
        impl_->flush();
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (Element* e = impl_->find(target)) {
        impl_->dropWhere(e, [tag](Action* a) { return a->getTag() == tag; }, false);
        impl_->flush();
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Element* e = impl_->find(target)) {
        impl_->dropWhere(e, [](Action*) { return true; }, false);
        impl_->flush();
    }
}

void ActionManager::removeAllActions() {
    // By index: the list is only compacted in flush(), after the loop.
    for (std::size_t i = 0; i < impl_->elements.size(); ++i)
        impl_->dropWhere(impl_->elements[i], [](Action*) { return true; }, false);
    impl_->flush();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const Element* e = impl_->find(target))
        for (Action* a : e->actions)
            if (a && a->getTag() == tag) return a;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* e = impl_->find(target);
    return e ? e->actions.size() - std::count(e->actions.begin(), e->actions.end(), nullptr) : 0;
}

std::size_t ActionManager::getNumberOfRunningActionsByTag(const Node* target, int tag) const {
    const Element* e = impl_->find(target);
    if (!e) return 0;
    return std::count_if(e->actions.begin(), e->actions.end(),
                         [tag](const Action* a) { return a && a->getTag() == tag; });
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = impl_->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = impl_->find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    Impl& m = *impl_;
    if (m.updating) return;  // a call-back stepping the manager again would double-step
    m.updating = true;
    // Targets and actions added by call-backs during this walk sit past the
    // bounds taken here and get their first step next frame, with that
    // frame's dt.
    const std::size_t targets = m.elements.size();
    for (std::size_t i = 0; i < targets; ++i) {
        Element* e = m.elements[i];
        const std::size_t count = e->actions.size();
        for (std::size_t j = 0; j < count && !e->paused; ++j) {
            Action* action = e->actions[j];
            if (!action) continue;
            action->step(dt);
            // The step may have removed it (slot cleared) through a call-back.
            if (e->actions[j] == action && action->isDone()) m.drop(e, j);
        }
    }
    m.updating = false;
    m.flush();
}

} // namespace ve
