#pragma once
// The row of dots under a paged shop: one dot per page, the current page's dot
// in the active colour. The control draws nothing itself; its height is the
// dots' height and its width the row's.
#include <vector>

#include "engine/scene/Sprite.h"

class SPPageControl : public ve::Sprite {
public:
    // `dotSize` and `spacing` in points. Autoreleased.
    static SPPageControl* create(float dotSize, float spacing, int count, ve::Color3B inactive, ve::Color3B active);
    bool init(float dotSize, float spacing, int count, ve::Color3B inactive, ve::Color3B active);

    // The dot tagged `index` turns the active colour, every other the inactive
    // one; animated, each tints to its colour in 0.15 s.
    void setActiveDot(int index, bool animated);
    // Null outside 0..count-1.
    ve::Sprite* getIndocatorDotByIndex(int index) const;
    // Replaces the dots with `count` new ones, scaled to the control's height,
    // and sizes the control to the row.
    void addIndicatorDots(int count);

    float getSpacing() const { return spacing_; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    SPPageControl() = default;
    ~SPPageControl() override = default;

private:
    std::vector<ve::Sprite*> dots_;  // children, in index order
    float spacing_ = 0;
    ve::Color3B inactive_, active_;
};
