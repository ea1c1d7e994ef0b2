#pragma once
// Physical distances on the screen, for gestures measured in inches (a swipe
// that turns a page). Neither the engine nor the desktop knows the density of
// the glass the game runs on, so one fixed density stands in for it: 160
// pixels per inch, the reference density of phone screens, which makes the
// 450-pixel-wide desktop window about as wide as a phone held upright.
// Points become pixels through the engine's content scale factor.
#include "engine/base/Director.h"

constexpr float kScreenPixelsPerInch = 160.0f;

inline float screenPointsToInches(float points) {
    return points * ve::Director::getInstance()->getContentScaleFactor() / kScreenPixelsPerInch;
}

inline float screenInchesToPoints(float inches) {
    return inches * kScreenPixelsPerInch / ve::Director::getInstance()->getContentScaleFactor();
}
