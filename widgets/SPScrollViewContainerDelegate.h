#pragma once
// Optional observer of a scroll view's container: told the new position after
// every move (finger, inertia, spring-back, paging, wheel), on the game thread.
#include "engine/base/Types.h"

class SPScrollView;

class SPScrollViewContainerDelegate {
public:
    virtual ~SPScrollViewContainerDelegate() = default;
    // `position`: the container's top-left corner in the view's space, points.
    virtual void scrollViewContainerDidMove(SPScrollView* view, const ve::Vec2& position) {}
};
