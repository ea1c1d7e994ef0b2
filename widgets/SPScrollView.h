#pragma once
// The scrolling container under every list, grid and page strip. Content lives
// in a container sprite that slides over the view along one axis. A hidden
// control node follows the finger one to one; the container follows the
// control node, past an edge only with rubber-band resistance (35% of the
// overshoot, at most 1000 points). After the finger lifts, the remaining
// inertia is spent frame by frame and a container left beyond an edge springs
// back. On the desktop the mouse wheel scrolls the view under the pointer.
//
// Positions are points of the design resolution, in the view's own space
// (origin at the bottom-left of its box). The view's size (W, H) is its
// content size. The container's anchor is its top-left corner: its y runs from
// H (content top at the view top) up to the bottom limit (content bottom at
// the view bottom), its x from 0 down to W - container width.
//
// Game thread only. Delegates are not owned and are told their reports inside
// the touch dispatch or the view's update.
#include "engine/base/EventDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "widgets/SPProperty.h"

class SPScrollViewEventsDelegate;
class SPScrollViewContainerDelegate;

namespace SPSCROLLVIEW {
enum DIRECTION { VERTICAL = 0, HORIZONTAL = 1 };
}

class SPScrollView : public ve::Sprite {
public:
    // Clipping size = `size`; init; content size = `size`; prepare. Autoreleased.
    static SPScrollView* createWithSize(const ve::Size& size);

    // Records the visible size as the screen size and installs the touch
    // listener.
    bool init() override;
    // Switches the per-frame update on (and puts the listeners back after a
    // cleanup took them).
    void onEnter() override;
    // One frame: spends the inertia, springs back, moves the indicator.
    void update(float dt) override;

    // The listener swallows the touches it claims.
    virtual bool onTouchBegan(ve::Touch* touch);
    virtual void onTouchMoved(ve::Touch* touch);
    virtual void onTouchEnded(ve::Touch* touch);
    virtual void onTouchCancelled(ve::Touch* touch);

    // ---- properties, in slot order ----
    // Container position at the start of the current frame.
    SP_PROPERTY(ve::Vec2, PrevContainerPoint, prevContainerPoint_)
    // Container movement of the last frame: previous minus current position.
    SP_PROPERTY(ve::Vec2, ScrollSpeed, scrollSpeed_)
    SP_PROPERTY(SPSCROLLVIEW::DIRECTION, Direction, direction_)
    // Made on first use: a sprite as large as the view, white at opacity 0,
    // anchor (0, 1), at (0, H), inside the clipping node while clipping is on.
    virtual ve::Sprite* getContainer();
    // Replaces the container (null keeps the current one); the new one is
    // placed like a made one and keeps its size.
    virtual void setContainer(ve::Sprite* container);
    // Freezes all per-frame movement.
    SP_PROPERTY(bool, DisableContentUpdate, disableContentUpdate_)
    // A finger is down on the view.
    SP_PROPERTY(bool, IsTouching, isTouching_)
    SP_PROPERTY(bool, TouchEnabled, touchEnabled_)
    // Finger moves (and the wheel) scroll the content.
    SP_PROPERTY(bool, ScrollEnabled, scrollEnabled_)
    // Seconds on the touch clock (advanced 0.016 per frame, not by dt):
    // TimeCurrent counts from the start of the current touch, TimePrevious is
    // its value at the last move.
    SP_PROPERTY(float, TimePrevious, timePrevious_)
    SP_PROPERTY(float, TimeCurrent, timeCurrent_)
    // The visible size read at init; clamps and the indicator use it.
    SP_PROPERTY(ve::Size, ScreenSize, screenSize_)
    // The inertia: scroll still to be spent, per axis, points. Positive moves
    // the content down (vertical) or left (horizontal).
    SP_PROPERTY(ve::Vec2, InertionPoint, inertia_)
    // Stored for callers; the view does not consult it.
    SP_PROPERTY(ve::Vec2, ControlPoint, controlPoint_)
    // Container position when the current touch began.
    SP_PROPERTY(ve::Vec2, DraggBeginContainerPoint, dragBeginContainerPoint_)
    SP_PROPERTY(ve::Vec2, PreviousFramePoint, previousFramePoint_)
    // Seconds on the touch clock since the finger last moved.
    SP_PROPERTY(float, PreviousPointDelta, previousPointDelta_)
    // The touch has not moved yet.
    SP_PROPERTY(bool, TapDetected, tapDetected_)
    SP_PROPERTY(bool, DidTouchMove, didTouchMove_)
    SP_PROPERTY(bool, DontVisit, dontVisit_)
    // Shows the scroll indicator in vertical lists taller than the view.
    SP_PROPERTY(bool, IndicatorEnabled, indicatorEnabled_)
    // Seconds left before the indicator fades.
    virtual float get_indicatorIdleTime() const { return indicatorIdleTime_; }
    virtual void set_indicatorIdleTime(float seconds) { indicatorIdleTime_ = seconds; }
    // Its x is added to the indicator's x.
    SP_PROPERTY(ve::Vec2, IndicatorPosOffset, indicatorPosOffset_)
    SP_PROPERTY(ve::Vec2, ClippingScaleSize, clippingScaleSize_)
    // The touch area is the screen's width wide instead of the view's.
    SP_PROPERTY(bool, TapBeginIgnoreContentsizeW, tapIgnoreWidth_)
    // The touch area is TapBeginIgnoreContentsizeHeight high (0: the screen's
    // height) instead of the view's.
    SP_PROPERTY(bool, TapBeginIgnoreContentsizeH, tapIgnoreHeight_)
    SP_PROPERTY(float, TapBeginIgnoreContentsizeHeight, tapAreaHeight_)
    // Size of the clipping stencil; resizes an existing stencil.
    virtual ve::Size getClippingSize() const { return clippingSize_; }
    virtual void setClippingSize(ve::Size size);
    // Made by prepare while clipping is on; not owned by the caller.
    virtual ve::ClippingNode* getClipper() const;
    virtual void setClipper(ve::ClippingNode* clipper);
    SP_PROPERTY(SPScrollViewEventsDelegate*, ScrollViewEventsDelegate, eventsDelegate_)
    SP_PROPERTY(SPScrollViewContainerDelegate*, ScollViewContainerDelegate, containerDelegate_)

    // ---- set-up ----
    // On by default. Decides where prepare and the container put the content,
    // so it counts only before them (screens switch it off right after
    // creating the view, before the container exists).
    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const { return clippingEnabled_; }
    // The clipping node (switch on) and the control node.
    virtual void prepare();
    // Replaces the touch listener with a new one at the view's scene-graph
    // priority (a touch the old one held is forgotten), and the wheel's.
    void reloadTouchListener();

    // ---- the container ----
    // Widened to at least the view's width; only a container already as wide
    // as the view is also made at least as high.
    virtual void setContainerSize(ve::Size size);
    // Places the container at `position` (normally the control node's), with
    // the rubber band past an edge; tells the container delegate.
    virtual void setContainerPosition(ve::Vec2 position);
    // Control node (and container) to the top; speed and inertia zero.
    void scrollToTop();
    // The same with the control node at (0, y).
    void scrollToHeight(float y);
    // The hidden node that follows the finger.
    ve::Sprite* getControlNode();
    // The scroll indicator while one is shown, else null.
    ve::NineSliceSprite* getIndicator() const { return indicator_.get(); }

    // ---- limits ----
    bool isDirectionVertical() const { return direction_ == SPSCROLLVIEW::VERTICAL; }
    bool isDirectionHorizontal() const { return direction_ == SPSCROLLVIEW::HORIZONTAL; }
    // H.
    float getMaxTop() const;
    // The container's height, but never above the top limit: a container
    // shorter than the view rests at the top.
    float getMaxBottom() const;
    float getMaxLeft() const { return 0; }
    // W - container width.
    float getMaxRight() const;
    // Whether the control node stands past that edge.
    bool isDraggingTop() const;
    bool isDraggingBottom() const;
    bool isDraggingLeft() const;
    bool isDraggingRight() const;
    // Whether the container stood at that edge when the touch began.
    bool startedDraggingFromMaxTop() const;
    bool startedDraggingFromMaxBottom() const;

    // ---- the mouse wheel ----
    // Distance one notch scrolls: an eighth of the screen's height, points.
    float getWheelNotchDistance() const { return screenSize_.height * 0.125f; }
    // `location` in world points; true when the view took the wheel (it lies
    // under the pointer and accepts touches and scrolling; while a finger is
    // down on it the notch is taken and ignored).
    virtual bool onMouseWheel(ve::Vec2 location, ve::Vec2 notches);

    // ---- helpers ----
    static float Clamp01(float x);
    // a + (b - a) · Clamp01(t)
    static float Lerp(float a, float b, float t);
    // Lerp(a, b, t^p)
    static float EaseIn(float a, float b, float t, float p);
    // Lerp(a, b, t^(1/p))
    static float EaseOut(float a, float b, float t, float p);

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    SPScrollView() = default;
    ~SPScrollView() override;

    // The creation both views share: construct, clipping size, init, content
    // size, prepare, autorelease. Null when init fails.
    template <class View>
    static View* createPrepared(const ve::Size& size, const ve::Size& clippingSize) {
        View* view = new View();
        view->clippingSize_ = clippingSize;
        if (!view->init()) {
            view->release();
            return nullptr;
        }
        view->setContentSize(size);
        view->prepare();
        view->autorelease();
        return view;
    }

    // A hidden view whose content stands still skips its frame.
    bool isAsleep() const { return scrollSpeed_ == ve::Vec2::zero() && !isVisibleThroughAncestors(); }
    // Takes the touch and wheel listeners off the dispatcher (reloadTouchListener
    // puts new ones on).
    void removeTouchListener();

    // The touch area in world points: the view's box, widened or heightened
    // by the TapBeginIgnore switches.
    ve::Rect getTouchArea() const;
    // The view and all its ancestors are visible.
    bool isVisibleThroughAncestors() const;
    // Scrolls by one wheel turn of `notches` along the view's axis, as a
    // finger would: the rubber band past an edge, the spring-back after.
    virtual void scrollByWheel(ve::Vec2 notches);
    // The control node's position applied to the container.
    void applyControlPosition() { setContainerPosition(getControlNode()->getPosition()); }

private:
    // Step 6 of a frame without a finger: spring back or spend the inertia.
    void settle(float dt);
    // Spring-back along the view's axis; false when the content needs none.
    bool springBack(float dt);
    void spendInertia();
    void updateIndicator(float dt);
    void placeContainer(ve::Sprite* container);
    // Where prepare and the container put content: the clipper or the view.
    ve::Node* contentParent();

    ve::RefPtr<ve::EventListenerTouchOneByOne> listener_;
    ve::RefPtr<ve::EventListenerMouseWheel> wheelListener_;
    bool clippingEnabled_ = true;

    ve::Vec2 prevContainerPoint_, scrollSpeed_;
    SPSCROLLVIEW::DIRECTION direction_ = SPSCROLLVIEW::VERTICAL;
    ve::RefPtr<ve::Sprite> container_;   // a child of the view or the clipper
    bool disableContentUpdate_ = false;
    bool isTouching_ = false;
    bool touchEnabled_ = true;
    bool scrollEnabled_ = true;
    float timePrevious_ = 0, timeCurrent_ = 0;
    ve::Size screenSize_;
    ve::Vec2 inertia_;
    ve::Vec2 controlPoint_;
    ve::Vec2 dragBeginContainerPoint_;
    ve::Vec2 previousFramePoint_;
    float previousPointDelta_ = 0;
    bool tapDetected_ = false;
    bool didTouchMove_ = false;
    bool dontVisit_ = false;
    bool indicatorEnabled_ = false;
    float indicatorIdleTime_ = 2.0f;
    ve::Vec2 indicatorPosOffset_;
    ve::Vec2 clippingScaleSize_{1, 1};
    bool tapIgnoreWidth_ = false, tapIgnoreHeight_ = false;
    float tapAreaHeight_ = 0;
    ve::Size clippingSize_;
    ve::RefPtr<ve::ClippingNode> clipper_;  // a child of the view
    ve::RefPtr<ve::Sprite> stencil_;        // the clipper's
    SPScrollViewEventsDelegate* eventsDelegate_ = nullptr;
    SPScrollViewContainerDelegate* containerDelegate_ = nullptr;

    ve::RefPtr<ve::Sprite> control_;          // a child of the clipper or the view
    ve::RefPtr<ve::NineSliceSprite> indicator_;  // a child of the view
    bool indicatorMissing_ = false;          // its picture could not be had
    ve::Vec2 indicatorSeenAt_;               // container position at its last update
};
