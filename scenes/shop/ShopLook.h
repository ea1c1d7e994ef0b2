#pragma once
// What the weapon shop and the outfits screen share in how they look and
// feel: their colours, the pulse of a button that can be pressed, the blink
// of a reward name, the buzz of a tap, labels kept within a width. Game thread
// only; every action made here is autoreleased.
#include <cstdint>

#include "engine/base/Types.h"

namespace ve {
class Action;
class Node;
class Sprite;
}

namespace shop_look {

// The store's blue (page dots, reward names, frames before they are tinted).
inline const ve::Color3B kBlue(0, 176, 237);
inline const ve::Color3B kLockedGrey(100, 100, 100);
inline const ve::Color3B kDailyYellow(244, 222, 37);
inline const ve::Color3B kLegendaryPink(236, 91, 206);

// Action tags shared by both screens.
inline constexpr int kPulseTag = 1;      // a buy button's pulse
inline constexpr int kBlinkTag = 7;      // a reward name's blink
inline constexpr int kFlashTag = 333;    // a roulette flash on a slot
inline constexpr int kBounceTag = 444;   // a roulette bounce on a slot

// Opacity of a button that cannot be pressed now.
inline constexpr uint8_t kDimmed = 100;

// A buzz of `strength`, only while the player has vibration on.
void vibrate(int strength);
// To 1.15 × `base` in 0.225 s and back, eased in-out (rate 2), forever; tagged kPulseTag.
ve::Action* pulse(float base);
// Opacity to 100 and back to 255, 0.45 s each, forever; tagged kBlinkTag.
ve::Action* blink();
// Five times white and back to `colour`, 0.1 s each way, eased in-out (rate 2.2).
ve::Action* blinkWhite(const ve::Color3B& colour);
// A plain rectangle of `size`, tinted.
ve::Sprite* plainBox(const ve::Size& size, const ve::Color3B& colour);
// Shrinks `node` (uniformly, never grows it) so that it is at most `width` points wide.
void keepWithinWidth(ve::Node* node, float width);
// Pops `node` from nothing to `scale` in `seconds`, elastic out with `period`,
// after `delay`.
void popIn(ve::Node* node, float scale, float seconds, float period, float delay = 0);

} // namespace shop_look
