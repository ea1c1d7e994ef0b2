#pragma once
// The moves the reward screens share: a forever pulse, the glow that bursts
// out of a won prize and the white sparks that fly from it. Each runs actions
// on nodes of the caller; sparks remove themselves.
#include "engine/base/Types.h"

namespace ve {
class Action;
class Node;
class Sprite;
}

namespace reward_effects {

// Scales `node` from `rest` to `factor` × `rest` in `seconds` and back,
// eased in-out at rate 2, forever (tagged `tag` unless it is −1). Answers the
// action.
ve::Action* pulse(ve::Node* node, float rest, float factor, float seconds = 0.225f, int tag = -1);

// Shows `glow` at 255 and 0.75 × `scale`, growing to `scale` in 0.25 s (sine
// ease-out) while it fades out over 0.75 s.
void burst(ve::Sprite* glow, float scale);

struct Sparks {
    int count = 10;
    float degreesApart = 36;  // spark i flies at i × this from straight up, clockwise
    float distance = 0;       // points, before the ±1.5 % draw
    float width = 0;          // points, before the 50..100 % draw
    int z = 0;
};
// White "circle_0.png" sparks from `centre` (a point of `parent`): each
// draws its distance, size, opacity (150..255) and flight time (0.5..0.75 s)
// from the shared generator, flies out eased, fades over the second half of
// its flight and is removed.
void sparks(ve::Node* parent, ve::Vec2 centre, const Sparks& how);

} // namespace reward_effects
