#pragma once
// The base of the main layer and of every overlay screen: the same touch
// block, the same 9:16 container to lay out in, and the same header row with
// a back button and a title. Each part is made on first request and kept as a
// child of the layer; a second request answers the same node.
//
// While the touch block is on, the layer claims and swallows every touch that
// reaches it (its own buttons, drawn above it, hear touches first), so nothing
// below it can be tapped. Game thread only.
#include <functional>
#include <string>

#include "engine/scene/Layer.h"
#include "scenes/ContainerLayout.h"

#include "engine/render/Label.h"
#include "engine/scene/Sprite.h"
#include "widgets/SPButton.h"

class GameLayer : public ve::Layer {
public:
    // A plain layer, touch block on. Autoreleased; null when init fails.
    static GameLayer* create();
    bool init() override;

    // ---- the screen's own animations (the base has none) ----
    virtual void animateOnEnter() {}
    // Runs `done` (when set) once the screen is ready to be removed; the base
    // has nothing to animate and runs it at once.
    virtual void animateOnExit(std::function<void()> done);

    virtual bool getTouchBlock() const { return touchBlock_; }
    virtual void setTouchBlock(bool block) { touchBlock_ = block; }

    void update(float dt) override {}
    // Claims the touch exactly when the touch block is on.
    bool onTouchBegan(ve::Touch* touch) override { return getTouchBlock(); }
    void onTouchMoved(ve::Touch* touch) override {}
    void onTouchEnded(ve::Touch* touch) override {}
    void onTouchCancelled(ve::Touch* touch) override {}
    void onEnter() override;

    // ---- parts, made on first request ----
    // Invisible (white at opacity 0), centred, z 1: (W, 1.77 W), or
    // (0.5625 H, H) on a screen wider than 9:16.
    ve::Sprite* getContainer();
    // The y of the top row of buttons and labels: 0.965 of the layer's height.
    float getHeaderUIDefaultPosY() const;
    // "back.png", 0.15 cw wide, tinted grey, touch area × 4.5, z 2, at the
    // container's left edge on the header row. A tap runs onBack.
    SPButton* getBackButton();
    // "TITLE X" in the bold face, 0.025 H, anchor (0.5, 0.6), at (W/2, header
    // row), z 2. Screens replace the text.
    ve::Label* getTitleLabel();
    // A plain white sprite of the layer's size at its centre, z 0.
    ve::Sprite* getBg();
    // A plain (223, 75, 82) band (W, 0.1 H) along the top edge, z 1.
    ve::Sprite* getHeader();
    // `p` from the container's lower-left corner to layer points.
    ve::Vec2 ContainerPoint(const ve::Vec2& p) const;

    // Places and sizes by shares of the container (cw × ch).
    ContainerLayout layout() const;

    // The back button was tapped; skipped while unset.
    std::function<void()> onBack;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    GameLayer() = default;
    ~GameLayer() override = default;

    // Runs `callback` when it is set, keeping this layer alive while it runs
    // (a call-back may remove the screen).
    void report(const std::function<void()>& callback);
    // A picture button (an empty one when the picture is missing) added to
    // `parent` (this layer when null) at `z`; a tap reports the call-back in
    // `slot` as it is at that moment, so one set later counts.
    SPButton* addReportingButton(const std::string& picture, std::function<void()>* slot, ve::Node* parent = nullptr,
                                 int z = 0);

private:
    void listenToTouches();

    bool touchBlock_ = true;
    ve::RefPtr<ve::EventListenerTouchOneByOne> listener_;
    // Children of the layer, retained so a screen that removed one never
    // leaves a dangling part.
    ve::RefPtr<ve::Sprite> container_;
    ve::RefPtr<SPButton> backButton_;
    ve::RefPtr<ve::Label> titleLabel_;
    ve::RefPtr<ve::Sprite> bg_;
    ve::RefPtr<ve::Sprite> header_;
};
