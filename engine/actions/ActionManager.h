#pragma once
// Runs actions on their targets. The director steps it once per frame before
// the scheduler's updates. Targets are retained while they have actions; an
// action removed while the manager walks its list is skipped safely, and what
// it frees is released only after the walk. Actions added during update()
// (from call-backs) get their first step in the next update. Stepping
// allocates nothing once the lists have reached their size.
#include <cstddef>
#include <memory>

namespace ve {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // Retains the action and starts it on target. `paused` applies when the
    // target has no running action yet; otherwise the target keeps its state.
    // An action already running (on any target) is ignored with a log line.
    void addAction(Action* action, Node* target, bool paused);
    // Removal stops the action (its stop() runs) and releases it.
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActionsByTag(const Node* target, int tag) const;

    // Only targets that have actions are affected.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every running action by dt seconds; finished actions are stopped and
    // released.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ve
