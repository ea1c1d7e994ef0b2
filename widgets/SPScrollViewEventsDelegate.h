#pragma once
// Optional observer of a scroll view's touches and of its content being pulled
// past the top or bottom edge. Every operation does nothing by default. Runs
// inside the touch dispatch or the view's update, on the game thread.
namespace ve {
class Touch;
}
class SPScrollView;

class SPScrollViewEventsDelegate {
public:
    virtual ~SPScrollViewEventsDelegate() = default;
    virtual void scrollViewTouchBegan(SPScrollView* view, ve::Touch* touch) {}
    virtual void scrollViewTouchMoved(SPScrollView* view, ve::Touch* touch) {}
    virtual void scrollViewTouchEnded(SPScrollView* view, ve::Touch* touch) {}
    // `rubber`: how far the content now stands past the edge, points (0..1000).
    virtual void scrollViewPulledPastTop(SPScrollView* view, float rubber) {}
    virtual void scrollViewPulledPastBottom(SPScrollView* view, float rubber) {}
    // A touch that ended without having moved.
    virtual void scrollViewTapped(SPScrollView* view, ve::Touch* touch) {}
};
