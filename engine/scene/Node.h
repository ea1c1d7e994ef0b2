#pragma once
// The scene-graph node: transform, hierarchy, colour/opacity cascade, actions
// and per-node updates. Every visible thing derives from it.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace ve {

class Action;
class EventDispatcher;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init();
    // Nodes made since the process started (benchmarks: which frames spawn).
    static std::size_t getConstructedCount();

    // ---- transform (parent space; rotation in degrees, clockwise) ----
    virtual void setPosition(const Vec2& position);
    // The setter move and jump actions use. Nodes whose plain setter has side
    // effects an animation must not trigger (a physics sprite moving its body)
    // override this one.
    virtual void setPositionFromAction(const Vec2& position) { setPosition(position); }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // Anchor in fractions of the content size; (0.5, 0.5) by default for
    // sprites, (0, 0) for plain nodes, layers and scenes.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    // When set, the node is positioned by its origin instead of its anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float scale);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    // Only meaningful when scaleX == scaleY.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degreesClockwise);
    float getRotation() const { return rotation_; }

    // ---- hierarchy ----
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Removes the child, stopping its actions and schedules (cleanup = true).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in drawing order (z-order, then order of arrival).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    Scene* getScene() const;
    // Equal z keeps order of arrival; a later reorder counts as a new arrival.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void reorderChild(Node* child, int localZOrder);
    bool isRunning() const { return running_; }

    // ---- identity ----
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // ---- appearance ----
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Own opacity 0-255; displayed opacity multiplies in the parent's displayed
    // opacity when the parent cascades (plain nodes cascade opacity; sprites
    // and layers do not, so an invisible container keeps its content visible;
    // no node cascades colour unless told).
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // ---- spaces ----
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the origin.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space (axis-aligned hull).
    virtual Rect getBoundingBox() const;

    // ---- actions (run on the director's action manager) ----
    // Retains the action; returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;
    std::size_t getNumberOfRunningActionsByTag(int tag) const;

    // ---- scheduling (on the director's scheduler, target = this) ----
    // Calls update(dt) every frame while running (after actions).
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Key-based call-backs: interval 0 = every frame; repeat = extra runs after
    // the first (kRepeatForever for endless); delay before the first run.
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses/resumes this node's actions and schedules.
    void pause();
    void resume();

    // ---- lifecycle ----
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and schedules of this node and its descendants.
    virtual void cleanup();

    // ---- drawing ----
    // Walks the subtree in z-order (negative z before the node itself) and
    // calls draw() on visible nodes.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, bool parentDirty);
    // Draws this node alone, in world coordinates given by `transform`.
    virtual void draw(Renderer& renderer, const AffineTransform& transform) {}
    // Where draw() can put pixels, in node space. A node whose draw() stays
    // inside says so, and is not drawn when that rectangle lies outside what
    // the renderer shows; the default (kUnboundedDrawing) is always drawn.
    virtual Rect getDrawBounds() const { return kUnboundedDrawing; }
    static constexpr Rect kUnboundedDrawing{0, 0, -1, -1};

    // Free slot for the owner's use; not retained.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    friend class EventDispatcher;
    Node();
    ~Node() override;
    void updateDisplayedOpacity(uint8_t parentOpacity);
    void updateDisplayedColor(const Color3B& parentColor);
    void sortChildrenIfNeeded() const;
    // Whether getDrawBounds() under `world` meets what `renderer` shows.
    bool showsIn(const Renderer& renderer, const AffineTransform& world) const;
    void markTransformDirty() { transformDirty_ = true; }

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    int localZ_ = 0;
    unsigned arrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    bool visible_ = true;
    bool running_ = false;
    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    Color3B realColor_, displayedColor_;
    bool cascadeOpacity_ = true, cascadeColor_ = false;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    mutable bool transformDirty_ = true;
    mutable AffineTransform transform_;
    void* userData_ = nullptr;
    bool updateScheduled_ = false;
    bool everScheduled_ = false;       // the scheduler may hold entries for this
    unsigned listenerCount_ = 0;       // listeners bound to this node (dispatcher)
    unsigned eventStamp_ = 0;          // dispatcher's walk that last reached this node
    unsigned eventOrder_ = 0;          // drawing order in that walk
};

} // namespace ve
