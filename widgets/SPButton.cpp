/*
 * Turns touches into button clicks and shows the press by shrinking a content sprite inside an
 * invisible one. onEnter registers the touch listener; onTouchBegan decides whether the button
 * claims a touch, onTouchMoved follows the finger in and out, and finishTouch restores the content
 * and runs the click if the finger is still inside. Every scale change of the content goes through
 * showPressed, which works from the stored rest scale. The label is a child of the content sprite,
 * so it shrinks along with it.
 */
#include "widgets/SPButton.h"

#include <algorithm>

#include "app/SpaceDirector.h"
#include "core/SoundDirector.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/render/Label.h"

namespace {

constexpr const char* kLabelFont = "fonts/Blogger_Sans.otf";
constexpr float kLabelFontSize = 40;

ve::Vec2 centreOf(const ve::Size& size) { return {size.width * 0.5f, size.height * 0.5f}; }

// The size on the screen of `box`, given in `parent`'s space: the parent's own
// scale (a button on a scaled panel) shrinks or grows it too.
ve::Size worldSize(const ve::Node& parent, const ve::Rect& box) {
    // Four corners are needed because a rotated parent can put the extremes at any of them.
    const ve::Vec2 corners[] = {parent.convertToWorldSpace(box.origin),
                                parent.convertToWorldSpace({box.getMaxX(), box.getMinY()}),
                                parent.convertToWorldSpace({box.getMinX(), box.getMaxY()}),
                                parent.convertToWorldSpace({box.getMaxX(), box.getMaxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const ve::Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {maxX - minX, maxY - minY};
}

} // namespace

SPButton* SPButton::createWithImage(const std::string& image) {
    ve::Sprite* picture = ve::Sprite::create(image);
    if (!picture) return nullptr;
    SPButton* button = ve::createObject<SPButton>();
    if (!button) return nullptr;
    // Set before setContentSize, which calls getContentSprite and would otherwise make a second,
    // empty content sprite. It also centres the picture.
    button->content_ = picture;
    button->addChild(picture);
    button->setContentSize(picture->getContentSize());
    return button;
}

SPButton* SPButton::createWithSize(const ve::Size& size) {
    SPButton* button = ve::createObject<SPButton>();
    if (!button) return nullptr;
    // An empty box: it only carries the label and gives the press its size.
    button->getContentSprite()->setOpacity(0);
    button->setContentSize(size);
    return button;
}

SPButton* SPButton::createWithTTF(const ve::Size& size, const std::string& title, const std::string& font,
                                  float fontSize) {
    SPButton* button = createWithSize(size);
    if (!button) return nullptr;
    button->setLabel(ve::Label::createWithTTF(title, font, fontSize));
    return button;
}

SPButton::~SPButton() = default;

bool SPButton::init() {
    if (!ve::Sprite::init()) return false;
    // The button itself draws nothing; its content shows. Sprites do not
    // cascade opacity, so the content stays visible.
    setOpacity(0);
    clickSound_ = SoundDirector::fullSoundPath("button_click");
    return true;
}

void SPButton::onEnter() {
    ve::Sprite::onEnter();
    // Registered on entering (not in init) so that a button cleaned up and
    // added again gets its listener back.
    if (listener_ && listener_->isRegistered()) return;
    listener_ = ve::forwardTouches(*ve::Director::getInstance()->getEventDispatcher(), this);
}

ve::Sprite* SPButton::getContentSprite() {
    if (!content_) {
        content_ = ve::Sprite::create();
        content_->setPosition(centreOf(getContentSize()));
        addChild(content_.get());
    }
    return content_.get();
}

ve::Label* SPButton::getLabel() {
    if (!label_) setLabel(ve::Label::createWithTTF("", kLabelFont, SpaceDirector::getScaledFontSize(kLabelFontSize)));
    return label_.get();
}

void SPButton::setLabel(ve::Label* label) {
    // Setting the same label again stops here, so it is not taken out of the content sprite and
    // put back.
    if (label_ == label) return;
    if (label_) label_->removeFromParent();
    label_ = label;
    if (!label) return;
    ve::Sprite* content = getContentSprite();
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(centreOf(content->getContentSize()));
    content->addChild(label);
}

void SPButton::setContentSize(const ve::Size& size) {
    setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    ve::Sprite* content = getContentSprite();
    content->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    content->setPosition(centreOf(size));
    // The label's parent has just been given this same size, so one centre serves both.
    if (label_) label_->setPosition(centreOf(size));
}

void SPButton::setContentScale(float scale) {
    contentScaleX_ = contentScaleY_ = scale;
    // Applies the new scale at once by showing the released state. A button held down grows back
    // until the touch next moves.
    showPressed(false);
}

void SPButton::setContentScaleX(float scale) {
    contentScaleX_ = scale;
    showPressed(false);
}

void SPButton::setContentScaleY(float scale) {
    contentScaleY_ = scale;
    showPressed(false);
}

void SPButton::showPressed(bool pressed) {
    // Multiplied with the rest scale, not the current one, so repeated calls do not shrink it
    // further: rest 1.5 gives 1.35 while pressed at factor 0.9.
    float factor = pressed ? pressedFactor_ : 1.0f;
    ve::Sprite* content = getContentSprite();
    content->setScaleX(contentScaleX_ * factor);
    content->setScaleY(contentScaleY_ * factor);
}

bool SPButton::isTouchingButton(const ve::Vec2& point) const {
    ve::Node* parent = getParent();
    if (!parent) return false;
    ve::Vec2 c = parent->convertToWorldSpace(getPosition());
    ve::Size box = worldSize(*parent, getBoundingBox());
    float w = box.width * touchScaleX_, h = box.height * touchScaleY_;
    const ve::Vec2& anchor = getAnchorPoint();
    // c is where the anchor stands, so it is moved to the middle of the box. With anchor (0, 0)
    // and a 100 × 40 box at touch scale 1, it goes 50 right and 20 up.
    if (anchor != ve::Vec2(0.5f, 0.5f)) {
        c.x -= (anchor.x - 0.5f) * w;
        c.y -= (anchor.y - 0.5f) * h;
    }
    return ve::Rect(c.x - w * 0.5f, c.y - h * 0.5f, w, h).containsPoint(point);
}

bool SPButton::visibleThroughAncestors() const {
    // Walks up to the root, because a button in a hidden panel still counts as visible by its own
    // flag.
    for (const ve::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool SPButton::onTouchBegan(ve::Touch* touch) {
    if (!active_ || !visibleThroughAncestors() || !isTouchingButton(touch->getLocation())) return false;
    showPressed(true);
    if (touchBegin_) touchBegin_();
    return true;
}

void SPButton::onTouchMoved(ve::Touch* touch) {
    // With factor 1 the inside and outside call-backs are not run either.
    if (pressedFactor_ == 1.0f) return;
    bool inside = isTouchingButton(touch->getLocation());
    showPressed(inside);
    // Held across the call-back: it may remove the button.
    ve::RefPtr<SPButton> keep(this);
    if (inside && touchInside_) touchInside_(this);
    if (!inside && touchOutside_) touchOutside_(this);
}

void SPButton::onTouchEnded(ve::Touch* touch) { finishTouch(touch); }
void SPButton::onTouchCancelled(ve::Touch* touch) { finishTouch(touch); }

void SPButton::finishTouch(ve::Touch* touch) {
    showPressed(false);
    ve::Vec2 end = touch->getLocation();
    // Released outside: the content is already restored, and no click follows.
    if (!isTouchingButton(end)) return;
    // Keeps the button alive to the end of the method, since a click often closes the panel it
    // sits on.
    ve::RefPtr<SPButton> keep(this);
    if (voidClick_) {
        lastTouchLocation_ = end;
        // Done before the call-back runs, so the call-back can make the button active again and
        // have that last.
        if (unactiveAfterTouch_) active_ = false;
        if (SoundDirector::is_sound_effects_enabled())
            ve::AudioEngine::getInstance()->playEffect(clickSound_, false, 1.0f, 0.0f, 1.0f);
        // A copy: the call-back may replace itself.
        auto click = voidClick_;
        click();
    } else if (boolClick_) {
        // Reached when no void call-back is set. This path plays no sound, leaves active_ alone
        // and ignores the result.
        lastTouchLocation_ = end;
        auto click = boolClick_;
        click();
    }
}
