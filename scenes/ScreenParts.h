#pragma once
// The pieces every screen builds from: pictures, picture buttons, bar-type
// progress fills and labels. A missing picture never stops a screen: it gives
// an empty node of no size (the file lookup logs the miss once and counts it),
// so the screen lays out and plays on without it. All autoreleased.
#include <string>

#include "engine/base/Types.h"

class SPButton;
namespace ve {
class Label;
class ProgressTimer;
class Sprite;
}

namespace screen_parts {

inline constexpr const char* kBoldFont = "fonts/Triomphe-Bold-autoinstr.ttf";
inline constexpr const char* kRegularFont = "fonts/Triomphe-Regular-autoinstr.ttf";

// The picture, or an empty sprite.
ve::Sprite* picture(const std::string& file);
// A button showing the picture, or an empty inactive button (no tap lands on it).
SPButton* pictureButton(const std::string& file);
// A bar-type fill made of the picture tinted `tint`, at 0 %: it grows from
// `from` (fractions of its size: (0, 0.5) the left edge, (0.5, 0) the bottom)
// along the axes that `axes` marks with 1.
ve::ProgressTimer* barFill(const std::string& file, const ve::Color3B& tint, const ve::Vec2& from,
                           const ve::Vec2& axes);
// `points` high, white unless told.
ve::Label* label(const std::string& text, const char* font, float points,
                 const ve::Color3B& colour = ve::Color3B::white());

// A fill growing from the left edge / from the bottom edge.
inline const ve::Vec2 kFromLeft{0, 0.5f}, kAlongX{1, 0};
inline const ve::Vec2 kFromBottom{0.5f, 0}, kAlongY{0, 1};

} // namespace screen_parts
