#pragma once
// The HUD's level bar: a dark bar with a pink fill growing from the left and
// "LEVEL n" over it, n being the level the player is on ("level_reached" + 1).
// The bar is the sprite itself; the fill and the label are its children. All
// three start transparent; the HUD shows them with setPartsOpacity.
#include <functional>

#include "engine/render/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

class LevelBar : public ve::Sprite {
public:
    // The tag of the fill's animated run.
    static constexpr int kFillTag = 1;

    // Autoreleased; a missing bar picture gives a bar of no size.
    static LevelBar* create();
    bool init() override;

    // The fill to `percent` (kept within 0..100), over 0.2 s when `animated`,
    // else at once; then `done` (when set). A new call replaces an animated
    // run still going, whose `done` is then dropped. Either way the label
    // shows the current level.
    void setPercentage(float percent, bool animated, std::function<void()> done = {});

    // The bar, the fill and the label at once.
    void setPartsOpacity(uint8_t opacity);

    // How far `kills` of a level needing `requirement` kills has come, as the
    // bar shows it: a whole percentage (the fraction cut, not rounded) within
    // 0..100; 0 when the requirement is not positive.
    static int percentFor(int kills, int requirement);

    ve::ProgressTimer* getFill() const { return fill_.get(); }
    ve::Label* getLabel() const { return label_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    LevelBar() = default;
    ~LevelBar() override = default;

private:
    void showLevel();

    ve::RefPtr<ve::ProgressTimer> fill_;  // children
    ve::RefPtr<ve::Label> label_;
};
