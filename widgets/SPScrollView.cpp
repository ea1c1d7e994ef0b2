#include "widgets/SPScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/NineSliceSprite.h"
#include "widgets/SPScrollViewContainerDelegate.h"
#include "widgets/SPScrollViewEventsDelegate.h"

namespace {

// Rubber band: the content goes 0.035% of the overshoot per point of it, so
// 35% of a 1000-point pull, and never more than 1000 points past an edge.
constexpr float kRubberReach = 1000.0f;
constexpr float kRubberPerPoint = 0.00035f;

// The touch clock advances by this each frame, whatever dt is.
constexpr float kClockStep = 0.016f;
// A finger that rested longer than this before lifting leaves no inertia.
constexpr float kRestBeforeRelease = 0.05f;
// A release inside the limits: the last move's push, multiplied, then capped
// to so many screen heights along each axis.
constexpr float kFlingBoost = 20.0f;
constexpr float kFlingCapVertical = 2.0f;
constexpr float kFlingCapHorizontal = 1.5f;
// A release past an edge, soon enough after the last move, pushes harder.
constexpr float kEdgeReleaseBoost = 3.75f;
constexpr float kEdgeReleaseWindow = 1.0f;

// Each frame spends this share of the inertia; under kInertiaAtRest points it
// stops. Past an edge the inertia shrinks faster and the step triples.
constexpr float kInertiaShare = 0.035f;
constexpr float kInertiaAtRest = 2.0f;
constexpr float kPastEdgeInertia = 0.75f;
constexpr float kPastEdgeStep = 3.0f;
// Spring-back: per second, this many times the container's overshoot; an
// overshoot under kSpringSettled points is closed at once.
constexpr float kSpringRate = 22.5f;
constexpr float kSpringSettled = 0.01f;

constexpr int kControlZOrder = 100;
constexpr uint8_t kControlOpacity = 100;
constexpr float kStencilAlphaThreshold = 0.05f;

constexpr const char* kIndicatorPicture = "scroll_indicator.png";
constexpr ve::Color3B kIndicatorColour{252, 178, 43};
constexpr float kIndicatorThickness = 0.015f;  // of the screen width
constexpr float kIndicatorInset = 0.52f;       // of its width, from the right edge
constexpr float kIndicatorMargin = 0.01f;      // of the view height, top and bottom
constexpr float kIndicatorReshownIdle = 0.2f;
constexpr float kIndicatorFade = 0.2f;
constexpr int kIndicatorFadeTag = 1;

// The push one move leaves behind: the move along that axis plus the move
// along the view's axis, with up to half a point more for a young touch (and
// less for an old one). Mirrored for both senses and never turned against the
// move, so that the same flick up or down travels alike and a slow drag held
// for seconds cannot fling backwards.
float pushOf(float moved, float alongAxis, float touchAge) {
    const float push = moved + alongAxis;
    if (push == 0) return 0;
    return std::copysign(std::max(0.0f, std::fabs(push) + 0.5f - touchAge), push);
}

} // namespace

// ---- creation ----

SPScrollView* SPScrollView::createWithSize(const ve::Size& size) { return createPrepared<SPScrollView>(size, size); }

SPScrollView::~SPScrollView() = default;

bool SPScrollView::init() {
    if (!ve::Sprite::init()) return false;
    screenSize_ = ve::Director::getInstance()->getVisibleSize();
    reloadTouchListener();
    return true;
}

void SPScrollView::onEnter() {
    ve::Sprite::onEnter();
    // A cleanup (removal from a parent) takes the listeners with it.
    if (!listener_ || !listener_->isRegistered() || !wheelListener_ || !wheelListener_->isRegistered())
        reloadTouchListener();
    scheduleUpdate();
}

void SPScrollView::removeTouchListener() {
    ve::EventDispatcher* events = ve::Director::getInstance()->getEventDispatcher();
    if (listener_) events->removeEventListener(listener_.get());
    if (wheelListener_) events->removeEventListener(wheelListener_.get());
    listener_.reset();
    wheelListener_.reset();
}

void SPScrollView::reloadTouchListener() {
    removeTouchListener();
    ve::EventDispatcher* events = ve::Director::getInstance()->getEventDispatcher();
    listener_ = ve::forwardTouches(*events, this);
    wheelListener_ = ve::EventListenerMouseWheel::create();
    wheelListener_->onScroll = [this](ve::Vec2 at, ve::Vec2 notches) { return onMouseWheel(at, notches); };
    events->addEventListenerWithSceneGraphPriority(wheelListener_.get(), this);
}

ve::Node* SPScrollView::contentParent() {
    if (clippingEnabled_ && clipper_) return clipper_.get();
    return this;
}

void SPScrollView::prepare() {
    const ve::Size size = getContentSize();
    if (clippingEnabled_ && !clipper_) {
        stencil_ = ve::Sprite::create();
        stencil_->setAnchorPoint({0, 0});
        stencil_->setPosition(0, 0);
        stencil_->setTextureRect(ve::Rect(ve::Vec2::zero(), clippingSize_));
        ve::ClippingNode* clipper = ve::ClippingNode::create(stencil_.get());
        clipper->setAlphaThreshold(kStencilAlphaThreshold);
        clipper->setContentSize(size);
        setClipper(clipper);
    }
    getControlNode();
}

ve::Sprite* SPScrollView::getControlNode() {
    if (!control_) {
        const ve::Size size = getContentSize();
        control_ = ve::Sprite::create();
        control_->setTextureRect(ve::Rect(0, 0, size.width / 4, size.width / 4));
        control_->setAnchorPoint({0, 1});
        control_->setPosition(0, size.height);
        control_->setColor(ve::Color3B::red());
        control_->setOpacity(kControlOpacity);
        control_->setVisible(false);
        contentParent()->addChild(control_.get(), kControlZOrder);
    }
    return control_.get();
}

ve::ClippingNode* SPScrollView::getClipper() const { return clipper_.get(); }

void SPScrollView::setClipper(ve::ClippingNode* clipper) {
    if (clipper_ == clipper) return;
    if (clipper_) clipper_->removeFromParent();
    clipper_ = clipper;
    if (clipper && !clipper->getParent()) addChild(clipper);
}

void SPScrollView::setClippingSize(ve::Size size) {
    if (clippingSize_ == size) return;
    clippingSize_ = size;
    if (stencil_) stencil_->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
}

// ---- the container ----

ve::Sprite* SPScrollView::getContainer() {
    if (!container_) {
        ve::Sprite* container = ve::Sprite::create();
        container->setTextureRect(ve::Rect(ve::Vec2::zero(), getContentSize()));
        container->setColor(ve::Color3B::white());
        container->setOpacity(0);
        placeContainer(container);
    }
    return container_.get();
}

void SPScrollView::setContainer(ve::Sprite* container) {
    if (!container || container_ == container) return;
    if (container_) container_->removeFromParent();
    placeContainer(container);
}

void SPScrollView::placeContainer(ve::Sprite* container) {
    container_ = container;
    container->setAnchorPoint({0, 1});
    container->setPosition(0, getContentSize().height);
    if (container->getParent()) container->removeFromParent();
    contentParent()->addChild(container);
}

void SPScrollView::setContainerSize(ve::Size size) {
    const ve::Size view = getContentSize();
    if (size.width < view.width)
        size.width = view.width;
    else if (size.height < view.height)
        size.height = view.height;
    getContainer()->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    getControlNode()->setTextureRect(ve::Rect(0, 0, view.width / 4, view.width / 4));
}

void SPScrollView::setContainerPosition(ve::Vec2 p) {
    auto rubber = [](float overshoot) { return EaseOut(0, kRubberReach, overshoot * kRubberPerPoint, 1); };
    if (isDirectionVertical() && (isDraggingTop() || isDraggingBottom())) {
        // Past both at once only when the container is shorter than the view;
        // the top wins, so such content rests at the top.
        if (isDraggingTop()) {
            const float e = rubber(getMaxTop() - p.y);
            p.y = getMaxTop() - e;
            if (eventsDelegate_) eventsDelegate_->scrollViewPulledPastTop(this, e);
        } else {
            const float e = rubber(p.y - getMaxBottom());
            p.y = getMaxBottom() + e;
            if (eventsDelegate_) eventsDelegate_->scrollViewPulledPastBottom(this, e);
        }
    } else if (isDirectionHorizontal()) {
        if (isDraggingLeft())
            p.x = getMaxLeft() + rubber(p.x - getMaxLeft());
        else if (isDraggingRight())
            p.x = getMaxRight() - rubber(getMaxRight() - p.x);
    }
    getContainer()->setPosition(p);
    if (containerDelegate_) containerDelegate_->scrollViewContainerDidMove(this, p);
}

void SPScrollView::scrollToTop() { scrollToHeight(getContentSize().height); }

void SPScrollView::scrollToHeight(float y) {
    getControlNode()->setPosition(0, y);
    applyControlPosition();
    scrollSpeed_ = {};
    inertia_ = {};
}

// ---- limits ----

float SPScrollView::getMaxTop() const { return getContentSize().height; }

float SPScrollView::getMaxBottom() const {
    const float height = container_ ? container_->getContentSize().height : getContentSize().height;
    return std::max(height, getMaxTop());
}

float SPScrollView::getMaxRight() const {
    const float width = container_ ? container_->getContentSize().width : getContentSize().width;
    return getContentSize().width - width;
}

bool SPScrollView::isDraggingTop() const { return control_ && control_->getPositionY() < getMaxTop(); }
bool SPScrollView::isDraggingBottom() const { return control_ && control_->getPositionY() > getMaxBottom(); }
bool SPScrollView::isDraggingLeft() const { return control_ && control_->getPositionX() > getMaxLeft(); }
bool SPScrollView::isDraggingRight() const { return control_ && control_->getPositionX() < getMaxRight(); }
bool SPScrollView::startedDraggingFromMaxTop() const { return dragBeginContainerPoint_.y <= getMaxTop(); }
bool SPScrollView::startedDraggingFromMaxBottom() const { return dragBeginContainerPoint_.y >= getMaxBottom(); }

// ---- helpers ----

float SPScrollView::Clamp01(float x) { return ve::clampf(x, 0, 1); }
float SPScrollView::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float SPScrollView::EaseIn(float a, float b, float t, float p) { return Lerp(a, b, std::pow(Clamp01(t), p)); }
float SPScrollView::EaseOut(float a, float b, float t, float p) { return Lerp(a, b, std::pow(Clamp01(t), 1 / p)); }

// ---- touches ----

ve::Rect SPScrollView::getTouchArea() const {
    const ve::Size size = getContentSize();
    const ve::Rect box = getNodeToWorldTransform().apply(ve::Rect(0, 0, size.width, size.height));
    const float w = tapIgnoreWidth_ ? screenSize_.width : box.size.width;
    const float h = !tapIgnoreHeight_ ? box.size.height : tapAreaHeight_ > 0 ? tapAreaHeight_ : screenSize_.height;
    return ve::Rect(box.getMidX() - w * 0.5f, box.getMidY() - h * 0.5f, w, h);
}

bool SPScrollView::isVisibleThroughAncestors() const {
    for (const ve::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool SPScrollView::onTouchBegan(ve::Touch* touch) {
    if (!touchEnabled_ || !isVisible()) return false;
    if (!getTouchArea().containsPoint(touch->getLocation())) return false;
    ve::RefPtr<SPScrollView> keep(this);
    tapDetected_ = true;
    if (eventsDelegate_) eventsDelegate_->scrollViewTouchBegan(this, touch);
    isTouching_ = true;
    timePrevious_ = timeCurrent_;
    timeCurrent_ = 0;
    dragBeginContainerPoint_ = getContainer()->getPosition();
    return true;
}

void SPScrollView::onTouchMoved(ve::Touch* touch) {
    if (!scrollEnabled_) return;
    ve::RefPtr<SPScrollView> keep(this);
    didTouchMove_ = true;
    if (eventsDelegate_) eventsDelegate_->scrollViewTouchMoved(this, touch);
    tapDetected_ = false;

    const ve::Vec2 moved = touch->getPreviousLocation() - touch->getLocation();
    ve::Sprite* control = getControlNode();
    float d = 0;
    if (isDirectionVertical()) {
        d = moved.y;
        control->setPosition(0, control->getPositionY() - d);
    } else if (isDirectionHorizontal()) {
        d = moved.x;
        control->setPosition(control->getPositionX() - d, getContentSize().height);
    }
    applyControlPosition();

    timePrevious_ = timeCurrent_;
    inertia_ = {pushOf(moved.x, d, timeCurrent_), pushOf(moved.y, d, timeCurrent_)};
    previousPointDelta_ = 0;
}

void SPScrollView::onTouchEnded(ve::Touch* touch) {
    ve::RefPtr<SPScrollView> keep(this);
    const bool tapped = tapDetected_;
    didTouchMove_ = false;
    if (eventsDelegate_) {
        eventsDelegate_->scrollViewTouchEnded(this, touch);
        if (tapped) eventsDelegate_->scrollViewTapped(this, touch);
    }
    tapDetected_ = false;

    const bool inside = !isDraggingTop() && !isDraggingBottom() && !isDraggingLeft() && !isDraggingRight();
    // A touch that never moved stops the content: the push left in the
    // inertia belongs to an earlier touch and must not be multiplied again.
    if (previousPointDelta_ > kRestBeforeRelease || tapped) {
        inertia_ = {};
    } else if (inside) {
        const float capY = kFlingCapVertical * screenSize_.height;
        const float capX = kFlingCapHorizontal * screenSize_.height;
        inertia_ = {ve::clampf(inertia_.x * kFlingBoost, -capX, capX), ve::clampf(inertia_.y * kFlingBoost, -capY, capY)};
    } else if ((startedDraggingFromMaxTop() && isDraggingTop()) ||
               (startedDraggingFromMaxBottom() && isDraggingBottom())) {
        inertia_ = {};
    } else if (timePrevious_ < kEdgeReleaseWindow) {
        inertia_ *= kEdgeReleaseBoost;
    }
    isTouching_ = false;
}

void SPScrollView::onTouchCancelled(ve::Touch* touch) { onTouchEnded(touch); }

// ---- the wheel ----

bool SPScrollView::onMouseWheel(ve::Vec2 location, ve::Vec2 notches) {
    if (!touchEnabled_ || !scrollEnabled_ || !isVisibleThroughAncestors()) return false;
    if (!getTouchArea().containsPoint(location)) return false;
    // Under a finger the finger wins; the wheel goes to no list below either.
    if (isTouching_) return true;
    ve::RefPtr<SPScrollView> keep(this);
    scrollByWheel(notches);
    return true;
}

void SPScrollView::scrollByWheel(ve::Vec2 notches) {
    const float step = getWheelNotchDistance();
    ve::Sprite* control = getControlNode();
    // Turned away from the user the wheel shows what lies above (or, in a
    // strip, to the left), as a finger drawn down (or right) would.
    if (isDirectionVertical()) {
        control->setPosition(0, control->getPositionY() - notches.y * step);
    } else if (isDirectionHorizontal()) {
        const float along = notches.x != 0 ? -notches.x : notches.y;
        control->setPosition(control->getPositionX() + along * step, getContentSize().height);
    }
    inertia_ = {};
    applyControlPosition();
}

// ---- the frame ----

void SPScrollView::update(float dt) {
    ve::Sprite::update(dt);
    ve::Sprite* container = getContainer();
    prevContainerPoint_ = container->getPosition();
    // A hidden list that stands still costs nothing.
    if (isAsleep()) return;
    if (disableContentUpdate_) return;
    timeCurrent_ += kClockStep;
    if (isTouching_)
        previousPointDelta_ += kClockStep;
    else
        settle(dt);
    scrollSpeed_ = prevContainerPoint_ - container->getPosition();
    updateIndicator(dt);
}

void SPScrollView::settle(float dt) {
    if (springBack(dt)) return;
    spendInertia();
}

bool SPScrollView::springBack(float dt) {
    const float sx = std::fabs(inertia_.x * kInertiaShare);
    const float sy = std::fabs(inertia_.y * kInertiaShare);
    ve::Sprite* control = getControlNode();
    const ve::Vec2 at = getContainer()->getPosition();
    ve::Vec2 c = control->getPosition();
    const float rate = kSpringRate * dt;
    // Far down the list a step of the last hundredth of a point is lost in
    // the float: the content would hang a hair past the edge for good.
    auto toward = [rate](float at, float limit, float from) {
        const float overshoot = limit - at;
        return std::fabs(overshoot) < kSpringSettled ? limit : from + overshoot * rate;
    };
    if (isDirectionVertical() && sy <= kInertiaAtRest && (isDraggingTop() || isDraggingBottom())) {
        c.y = toward(at.y, isDraggingTop() ? getMaxTop() : getMaxBottom(), c.y);
        c.x = 0;
    } else if (isDirectionHorizontal() && sx <= kInertiaAtRest && (isDraggingLeft() || isDraggingRight())) {
        c.x = toward(at.x, isDraggingLeft() ? getMaxLeft() : getMaxRight(), c.x);
    } else {
        return false;
    }
    // What is left of a fling that ran past the edge is spent: kept, it would
    // push the content out again after every return, for seconds.
    inertia_ = {};
    control->setPosition(c);
    applyControlPosition();
    return true;
}

void SPScrollView::spendInertia() {
    const bool vertical = isDirectionVertical();
    if (!vertical && !isDirectionHorizontal()) return;
    float& v = vertical ? inertia_.y : inertia_.x;
    if (std::fabs(v) <= kInertiaAtRest) {
        inertia_ = {};
        return;
    }
    float step = std::fabs(v * kInertiaShare);
    const bool pastEdge = vertical ? isDraggingTop() || isDraggingBottom() : isDraggingLeft() || isDraggingRight();
    if (pastEdge) {
        v *= kPastEdgeInertia;
        step *= kPastEdgeStep;
    }
    // A negative inertia moves the control node up (or right), a positive one
    // down (or left).
    const float move = v < 0 ? step : -step;
    v = std::copysign(std::max(0.0f, std::fabs(v) - step), v);
    ve::Sprite* control = getControlNode();
    ve::Vec2 c = control->getPosition();
    (vertical ? c.y : c.x) += move;
    control->setPosition(c);
    applyControlPosition();
}

// ---- the indicator ----

void SPScrollView::updateIndicator(float dt) {
    const float viewH = getContentSize().height;
    const float containerH = getContainer()->getContentSize().height;
    if (!indicatorEnabled_ || containerH <= viewH) {
        if (indicator_) {
            indicator_->removeFromParent();
            indicator_.reset();
        }
        return;
    }
    const float f = screenSize_.width * kIndicatorThickness;
    if (!indicator_) {
        if (indicatorMissing_) return;
        ve::NineSliceSprite* bar = ve::NineSliceSprite::create(kIndicatorPicture);
        const ve::Size picture = bar ? bar->getOriginalSize() : ve::Size();
        if (!bar || picture.width <= 0 || picture.height <= 0) {
            indicatorMissing_ = true;  // the texture cache has said so once
            return;
        }
        // Its thickness is f: the picture's narrow side scaled to it (a round
        // cap picture is as wide as high).
        bar->setScale(f / std::min(picture.width, picture.height));
        bar->setAnchorPoint({0.5f, 0.5f});
        bar->setOpacity(255);
        bar->setColor(kIndicatorColour);
        indicator_ = bar;
        addChild(bar);
    }
    ve::NineSliceSprite* bar = indicator_.get();
    const float y = getContainer()->getPositionY();
    float r = (y - viewH) / (containerH - viewH);
    float overshoot = 0;
    if (r > 1) {
        overshoot = std::fabs(y - containerH);
        r = 1;
    } else if (r < 0) {
        overshoot = std::fabs(viewH - y);
        r = 0;
    }
    // The drawn length is the visible share of the content, shortened while
    // the content is pulled past an edge, never shorter than it is thick.
    const float length = std::max(f, std::max(0.0f, viewH / containerH - overshoot / viewH) * viewH);
    const float scale = bar->getScaleY();
    bar->setContentSize(ve::Size(bar->getContentSize().width, length / scale));
    const ve::Size box = bar->getBoundingBox().size;
    bar->setPosition(getContentSize().width - kIndicatorInset * box.width + indicatorPosOffset_.x,
                     kIndicatorMargin * viewH + box.height * 0.5f + ((1 - 2 * kIndicatorMargin) * viewH - box.height) * (1 - r));

    // Moves made between frames (the wheel, scrollToHeight) count as well.
    const bool moved = scrollSpeed_ != ve::Vec2::zero() || getContainer()->getPosition() != indicatorSeenAt_;
    indicatorSeenAt_ = getContainer()->getPosition();
    if (moved || isTouching_) {
        bar->stopActionByTag(kIndicatorFadeTag);
        if (bar->getOpacity() != 255) {
            bar->setOpacity(255);
            indicatorIdleTime_ = kIndicatorReshownIdle;
        }
        return;
    }
    indicatorIdleTime_ -= dt;
    if (indicatorIdleTime_ <= 0 && bar->getOpacity() > 0 && !bar->getActionByTag(kIndicatorFadeTag)) {
        ve::Action* fade = ve::FadeOut::create(kIndicatorFade);
        fade->setTag(kIndicatorFadeTag);
        bar->runAction(fade);
    }
}
