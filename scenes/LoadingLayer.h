#pragma once
// The loading screen over the first scene of a launch: the logo and a bar
// filling over 2.25 s on a dark backdrop; then a cover darkens, everything
// else goes and the cover fades away, uncovering what lies below. The layer
// removes itself 3 s after it was made and swallows taps until then.
#include "engine/scene/ProgressTimer.h"
#include "scenes/GameLayer.h"

class LoadingLayer : public GameLayer {
public:
    static constexpr float kLifetime = 3.0f;  // seconds until it removes itself
    static constexpr int kCoverZ = 1111;

    static LoadingLayer* create();
    // Builds the screen and starts its timeline.
    bool init() override;
    // Hides the backdrop, the logo, the frame and the bar (not the cover).
    void hide_all();

    ve::Sprite* getBackdrop() const { return backdrop_.get(); }
    ve::Sprite* getLogo() const { return logo_.get(); }
    ve::Sprite* getFrame() const { return frame_.get(); }
    ve::ProgressTimer* getBar() const { return bar_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    LoadingLayer() = default;
    ~LoadingLayer() override = default;

private:
    ve::RefPtr<ve::Sprite> backdrop_, logo_, frame_;  // children
    ve::RefPtr<ve::ProgressTimer> bar_;
};
