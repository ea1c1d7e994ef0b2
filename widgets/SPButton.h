#pragma once
// The one button of the game: a transparent sprite carrying a content sprite
// (a picture, or an empty box with a text label). It claims a touch that
// starts inside its touch rectangle (its box, optionally enlarged), shrinks the
// content while pressed and clicks on release inside. Game thread only;
// call-backs run inside the touch dispatch.
#include <functional>
#include <string>

#include "engine/base/EventDispatcher.h"
#include "engine/scene/Sprite.h"

namespace ve {
class Label;
}

class SPButton : public ve::Sprite {
public:
    // Content shows the picture; the button is the picture's size. Null when
    // the picture is missing. Autoreleased.
    static SPButton* createWithImage(const std::string& image);
    // A transparent box of `size` with the title at its centre (`fontSize` in
    // points, used as given).
    static SPButton* createWithTTF(const ve::Size& size, const std::string& title, const std::string& font,
                                   float fontSize);
    // A transparent box of `size`.
    static SPButton* createWithSize(const ve::Size& size);

    bool init() override;

    virtual bool getUnactiveAfterTouch() const { return unactiveAfterTouch_; }
    // A click makes the button inactive.
    virtual void setUnactiveAfterTouch(bool value) { unactiveAfterTouch_ = value; }
    virtual bool getActive() const { return active_; }
    // An inactive button claims no touch (touches fall through to what lies below).
    virtual void setActive(bool active) { active_ = active; }
    // Made on first use: an empty label in "fonts/Blogger_Sans.otf" at the
    // scaled size of 40, centred in the content sprite.
    virtual ve::Label* getLabel();
    // Replaces the label (null removes it); the button keeps it as a child of
    // the content sprite.
    virtual void setLabel(ve::Label* label);

    bool isActive() const { return getActive(); }

    // Made on first use (an empty sprite), centred in the button.
    ve::Sprite* getContentSprite();

    // The button's size: a texture rectangle of that size (drawn transparent),
    // the content sprite given the same rectangle and centred.
    void setContentSize(const ve::Size& size) override;

    // Rest scale of the content (also applied now).
    void setContentScale(float scale);
    void setContentScaleX(float scale);
    void setContentScaleY(float scale);
    float getContentScaleX() const { return contentScaleX_; }
    float getContentScaleY() const { return contentScaleY_; }

    // The touch rectangle is the button's box scaled by these about its centre.
    void setTouchAreaScale(float scale) { touchScaleX_ = touchScaleY_ = scale; }
    void setTouchAreaScaleX(float scale) { touchScaleX_ = scale; }
    void setTouchAreaScaleY(float scale) { touchScaleY_ = scale; }

    // Content scale while pressed = rest scale × factor (0.9 by default; 1
    // turns off the press animation and the moved handling).
    void setPressedFactor(float factor) { pressedFactor_ = factor; }
    float getPressedFactor() const { return pressedFactor_; }

    // `point` in world coordinates. The touch rectangle is the box as the
    // screen shows it (scaled with its parents), enlarged by the touch-area
    // scales. A button without a parent is never touched.
    bool isTouchingButton(const ve::Vec2& point) const;

    // Played on a click while effects are on; the path of "button_click" by default.
    void setClickSound(const std::string& path) { clickSound_ = path; }
    const std::string& getClickSound() const { return clickSound_; }
    // Where the last click ended (world coordinates).
    const ve::Vec2& getLastTouchLocation() const { return lastTouchLocation_; }

    // Each setter replaces the call-back of its kind.
    void setVoidTouchDownCallback(std::function<void()> callback) { voidClick_ = std::move(callback); }
    // The click when no void call-back is set.
    void setBoolTouchDownCallback(std::function<bool()> callback) { boolClick_ = std::move(callback); }
    void setTouchBeginCallback(std::function<void()> callback) { touchBegin_ = std::move(callback); }
    void setTouchInsideCallback(std::function<void(SPButton*)> callback) { touchInside_ = std::move(callback); }
    void setTouchOutsideCallback(std::function<void(SPButton*)> callback) { touchOutside_ = std::move(callback); }

    void onEnter() override;

    virtual bool onTouchBegan(ve::Touch* touch);
    virtual void onTouchMoved(ve::Touch* touch);
    virtual void onTouchEnded(ve::Touch* touch);
    virtual void onTouchCancelled(ve::Touch* touch);

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    SPButton() = default;
    ~SPButton() override;

private:
    bool visibleThroughAncestors() const;
    void showPressed(bool pressed);
    void finishTouch(ve::Touch* touch);

    ve::RefPtr<ve::Sprite> content_;
    ve::RefPtr<ve::Label> label_;
    ve::RefPtr<ve::EventListenerTouchOneByOne> listener_;
    float touchScaleX_ = 1, touchScaleY_ = 1;
    float contentScaleX_ = 1, contentScaleY_ = 1;
    float pressedFactor_ = 0.9f;
    bool active_ = true;
    bool unactiveAfterTouch_ = false;
    std::string clickSound_;
    ve::Vec2 lastTouchLocation_;
    std::function<void()> voidClick_;
    std::function<bool()> boolClick_;
    std::function<void()> touchBegin_;
    std::function<void(SPButton*)> touchInside_, touchOutside_;
};
