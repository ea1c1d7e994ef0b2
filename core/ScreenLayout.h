#pragma once
// The two figures every screen and the gameplay share: the 9:16 box they lay
// out in (the container, cw × ch, centred on the screen) and the height of the
// top row of buttons and labels. Kept here, below every layer that draws, so
// that the gameplay's labels and the screens' header line up by construction.
#include "engine/base/Types.h"

namespace screen_layout {

// Container height per width on a screen at least as tall as 9:16.
inline constexpr float kContainerAspect = 1.77f;
// Container width per height on a wider screen, where the height is the limit.
inline constexpr float kContainerWidthPerHeight = 0.5625f;

// The header row's y as a share of the screen height; lower on a notched
// phone (never on this platform, kept so both readers agree if it comes).
inline constexpr float kHeaderRow = 0.965f;
inline constexpr float kHeaderRowNotched = 0.935f;

// (W, 1.77 W) of a screen W × H, or (0.5625 H, H) when 1.77 W is taller than H.
constexpr ve::Size containerSize(const ve::Size& screen) {
    const float tall = kContainerAspect * screen.width;
    if (tall > screen.height) return {kContainerWidthPerHeight * screen.height, screen.height};
    return {screen.width, tall};
}

constexpr float headerRowFraction(bool notched) { return notched ? kHeaderRowNotched : kHeaderRow; }

} // namespace screen_layout
