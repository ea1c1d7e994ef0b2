/*
 * Keeps the scene tree and passes state down through it. Transforms are cached per node and
 * rebuilt on demand once a setter marks them dirty, while opacity and colour are pushed to the
 * descendants at the moment of change. A parent holds one reference to a child, taken in addChild
 * and given back on removal or destruction. onEnter and onExit walk the tree to switch running_,
 * which decides whether new actions and callbacks start paused. visit sorts the children if needed
 * and multiplies the transforms on the way down.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace ve {

namespace {

// Order of arrival shared by all parents: a later add or reorder sorts after
// every earlier one with the same z.
unsigned gArrival = 0;
// Counts constructions only; the destructor does not lower it.
std::size_t gConstructed = 0;

Scheduler& scheduler() { return *Director::getInstance()->getScheduler(); }
ActionManager& actions() { return *Director::getInstance()->getActionManager(); }
EventDispatcher& dispatcher() { return *Director::getInstance()->getEventDispatcher(); }

// 255 is neutral: 200 under 255 stays 200. Otherwise the product rounds down, so 128 under 128
// gives 16384 / 255 = 64.
uint8_t scaleChannel(uint8_t own, uint8_t parent) { return static_cast<uint8_t>(unsigned(own) * parent / 255u); }

} // namespace

Node::Node() { ++gConstructed; }

std::size_t Node::getConstructedCount() { return gConstructed; }

Node::~Node() {
    // A child that someone else retains outlives this node, so its parent link is cleared before
    // the release.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    // The flag and the counter spare nodes that never scheduled or listened a call to the
    // director's services.
    if (everScheduled_) scheduler().unscheduleAllForTarget(this);
    if (listenerCount_ > 0) dispatcher().removeEventListenersForTarget(this);
}

Node* Node::create() { return createObject<Node>(); }

bool Node::init() { return true; }

// ---- transform ----

void Node::setPosition(const Vec2& position) {
    if (position == position_) return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchor_) return;
    ignoreAnchor_ = ignore;
    markTransformDirty();
}

// The anchor is a fraction of the size, so a new size shifts the origin and the cached transform
// has to go.
void Node::setContentSize(const Size& size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    if (scale == scaleX_ && scale == scaleY_) return;
    scaleX_ = scaleY_ = scale;
    markTransformDirty();
}

void Node::setScaleX(float sx) {
    if (sx == scaleX_) return;
    scaleX_ = sx;
    markTransformDirty();
}

void Node::setScaleY(float sy) {
    if (sy == scaleY_) return;
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setRotation(float degreesClockwise) {
    if (degreesClockwise == rotation_) return;
    rotation_ = degreesClockwise;
    markTransformDirty();
}

AffineTransform Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    // parent <- translate(position) <- rotate (clockwise) <- scale <- translate(-anchor)
    const float radians = degToRad(rotation_);
    const float cr = rotation_ == 0 ? 1.0f : std::cos(radians);
    const float sr = rotation_ == 0 ? 0.0f : std::sin(radians);
    AffineTransform t;
    // At 90 degrees and scale 1 this gives a = 0, b = -1, c = 1, d = 0: the node's x axis points
    // to (0, -1), which is clockwise with y upwards.
    t.a = cr * scaleX_;
    t.b = -sr * scaleX_;
    t.c = sr * scaleY_;
    t.d = cr * scaleY_;
    const Vec2 ap = getAnchorPointInPoints();
    Vec2 origin = position_;
    // Positioned by the origin: with no rotation the origin lands on position.
    if (ignoreAnchor_) origin += Vec2(ap.x * scaleX_, ap.y * scaleY_);
    // Chosen so that the anchor point lands on origin. Size 100 × 50, anchor (0.5, 0.5), scale 2
    // and position (200, 100) give ap = (50, 25) and a translation of (100, 50). With
    // ignoreAnchor_ the origin first becomes (300, 150), and the translation is the position
    // itself.
    t.tx = origin.x - (t.a * ap.x + t.c * ap.y);
    t.ty = origin.y - (t.b * ap.x + t.d * ap.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Ancestors multiply from the left, nearest first. The product is not cached, so the cost
    // grows with the depth of the node.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- hierarchy ----

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

// The tag is set after the child has been added, so an onEnter triggered by the add still sees the
// old one. The overload with a name works the same way.
void Node::addChild(Node* child, int localZOrder, int tag) {
    addChild(child, localZOrder);
    if (child) child->tag_ = tag;
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChild(child, localZOrder);
    if (child) child->name_ = name;
}

void Node::addChild(Node* child, int localZOrder) {
    assert(child && "addChild of null");
    assert(!child->parent_ && "child already has a parent");
    assert(child != this && "a node cannot be its own child");
    // Repeats the asserts for builds where NDEBUG removes them; there a bad call is ignored.
    if (!child || child->parent_ || child == this) return;
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZOrder;
    child->arrival_ = ++gArrival;
    children_.push_back(child);
    childrenDirty_ = true;
    // Displayed values are settled before onEnter, so a handler already reads the ones that apply
    // under this parent.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    // Both handlers run while the child is still linked, so they can reach the parent and the
    // scene. The order is exit first, then cleanup.
    if (running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit/cleanup of user code may have removed it already.
    auto it = std::find(children_.begin(), children_.end(), child);
    // In that case the nested removal has also given back the parent's reference; going on would
    // release it twice.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    // 255 and white are neutral, so a detached node displays its own values again.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::white());
    // Comes last because it may destroy the child.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }

void Node::removeChildByName(const std::string& name, bool cleanup) { removeChild(getChildByName(name), cleanup); }

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> old;
    // The handlers below see an empty child list. Children they add go into the new list and stay
    // there.
    old.swap(children_);
    for (Node* child : old) {
        if (running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
        child->updateDisplayedOpacity(255);
        child->updateDisplayedColor(Color3B::white());
        child->release();
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// With duplicate tags the first child in stored order wins, and a pending sort can change which
// one that is.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

// Returns the live list: adding or removing children while iterating over it invalidates the
// iterators.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // Insertion sort: the list is nearly sorted (new arrivals at the end) and
    // it allocates nothing, unlike a stable sort.
    auto before = [](const Node* x, const Node* y) {
        return x->localZ_ != y->localZ_ ? x->localZ_ < y->localZ_ : x->arrival_ < y->arrival_;
    };
    // With z values 0, 0, 1 and a new 0 at the end, the newcomer moves one place and stops behind
    // its equals, because its arrival number is higher.
    for (std::size_t i = 1; i < children_.size(); ++i) {
        Node* moving = children_[i];
        std::size_t j = i;
        for (; j > 0 && before(moving, children_[j - 1]); --j) children_[j] = children_[j - 1];
        children_[j] = moving;
    }
    childrenDirty_ = false;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    // Null when the topmost ancestor is not a Scene, as in a detached subtree.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    // The parent has to renew the arrival number and flag its list for sorting. Without a parent
    // the value just waits for addChild(child), which reads it.
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZ_ = z;
    }
}

// Unlike setLocalZOrder, this does not stop at an unchanged z: the child still moves behind its
// equals in the list and so is drawn after them.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZ_ = localZOrder;
    child->arrival_ = ++gArrival;
    childrenDirty_ = true;
}

// ---- appearance ----

void Node::setVisible(bool visible) { visible_ = visible; }

// Displayed values follow every change of a parent's on their own (addChild,
// removeChild and the cascade setters push them down), so an unchanged own
// value has nothing to pass on: the flights are reshaded every frame.
void Node::setOpacity(uint8_t opacity) {
    if (opacity == realOpacity_) return;
    realOpacity_ = opacity;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = scaleChannel(realOpacity_, parentOpacity);
    // With the cascade off, descendants get the neutral 255 and are shielded from this node and
    // from everything above it.
    const uint8_t passed = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (Node* child : children_) child->updateDisplayedOpacity(passed);
}

void Node::setColor(const Color3B& color) {
    if (color == realColor_) return;
    realColor_ = color;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white());
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = {scaleChannel(realColor_.r, parentColor.r), scaleChannel(realColor_.g, parentColor.g),
                       scaleChannel(realColor_.b, parentColor.b)};
    const Color3B passed = cascadeColor_ ? displayedColor_ : Color3B::white();
    for (Node* child : children_) child->updateDisplayedColor(passed);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == cascadeOpacity_) return;
    cascadeOpacity_ = enabled;
    // This node's own value stays the same; the call is made for the descendants, whose incoming
    // value has just changed.
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == cascadeColor_) return;
    cascadeColor_ = enabled;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white());
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    assert(action && "runAction of null");
    if (!action) return nullptr;
    // Added to a node that is off stage, the action waits until onEnter calls resume.
    actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAction(Action* action) {
    if (action) actions().removeAction(action);
}

void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { actions().removeAllActionsByTag(tag, this); }

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }

Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }

std::size_t Node::getNumberOfRunningActions() const { return actions().getNumberOfRunningActionsInTarget(this); }

std::size_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return actions().getNumberOfRunningActionsByTag(this, tag);
}

// ---- scheduling ----

void Node::scheduleUpdate() {
    // Stays set after unscheduling, so it means that entries may exist, not that they do.
    everScheduled_ = true;
    updateScheduled_ = true;
    scheduler().scheduleUpdate([this](float dt) { update(dt); }, this, 0, !running_);
}

void Node::unscheduleUpdate() {
    if (!updateScheduled_) return;
    updateScheduled_ = false;
    scheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    everScheduled_ = true;
    scheduler().schedule(std::move(callback), this, interval, repeat, delay, !running_, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, kRepeatForever, 0, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Zero extra repeats leaves a single run, after the delay.
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (everScheduled_) scheduler().unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const { return everScheduled_ && scheduler().isScheduled(key, const_cast<Node*>(this)); }

void Node::unscheduleAllCallbacks() {
    if (!everScheduled_) return;
    // The call below drops the per-frame update too, so its flag has to follow.
    updateScheduled_ = false;
    scheduler().unscheduleAllForTarget(this);
}

void Node::pause() {
    actions().pauseTarget(this);
    if (everScheduled_) scheduler().pauseTarget(this);
}

void Node::resume() {
    actions().resumeTarget(this);
    if (everScheduled_) scheduler().resumeTarget(this);
}

// ---- lifecycle ----
// Children are walked by index over the count at entry: a handler may add or
// remove children (added ones get onEnter from addChild already).

void Node::onEnter() {
    // Set before anything else, so a child that a handler adds to this node is entered by addChild
    // at once.
    running_ = true;
    resume();
    const std::size_t count = children_.size();
    for (std::size_t i = 0; i < count && i < children_.size(); ++i) {
        // Skips children that addChild has already entered, which would otherwise get onEnter
        // twice.
        if (!children_[i]->running_) children_[i]->onEnter();
    }
}

void Node::onExit() {
    pause();
    // Cleared before the walk, so a child added by an exit handler is not entered under a node
    // that is leaving.
    running_ = false;
    const std::size_t count = children_.size();
    for (std::size_t i = 0; i < count && i < children_.size(); ++i) {
        if (children_[i]->running_) children_[i]->onExit();
    }
}

// Does not look at running_, so it also reaches subtrees that were never entered. Links between
// parents and children stay as they are.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    // Listeners are gone for good after this; a node that is added again has to register them
    // anew.
    if (listenerCount_ > 0) dispatcher().removeEventListenersForTarget(this);
    const std::size_t count = children_.size();
    for (std::size_t i = 0; i < count && i < children_.size(); ++i) children_[i]->cleanup();
}

// ---- drawing ----

bool Node::showsIn(const Renderer& renderer, const AffineTransform& world) const {
    const Rect local = getDrawBounds();
    // The marker has negative sides and is no real area, so it must be caught before the transform
    // and the intersection test.
    if (local == kUnboundedDrawing) return true;
    return world.apply(local).intersectsRect(renderer.getVisibleRect());
}

// Children are visited whether or not the node itself shows: they may stand
// anywhere. Only a node whose children cannot reach outside it (a clipping
// node) skips them with itself.
void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, bool parentDirty) {
    if (!visible_) return;
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    // The split below relies on sorted children. With z values -1, 0 and 2, the first loop stops
    // at index 1, the node draws itself, and the second loop goes on from there with 0 and 2.
    sortChildrenIfNeeded();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(renderer, world, parentDirty);
    if (showsIn(renderer, world)) draw(renderer, world);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, parentDirty);
}

} // namespace ve
